#pragma once
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/mastodon/mastodon_account_store.h"
#include "networks/mastodon/mastodon_thread.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/network_part_ui.h"
#include "posting/post_row_ui.h"
#include "posting/row_picturing_ui.h"
#include "posting/row_writing_ui.h"
#include "publishing/network.h"
#include "publishing/network_publishing.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"

namespace quillbay {

// The status with the row's pictures, or the thread, through the core's
// call on a worker; `notices` gets what was left out, `detail` what went.
SendResult SendMastodonThroughCore(HttpExchanger& http, SecretStore* secrets,
                                   MastodonThreadRequest request, const RowPictures& chosen,
                                   const std::string& url, std::string& notices,
                                   std::string& detail);

// Posting to Mastodon through its API: the account signed in with the
// server's own page in the program's view (authorization code with PKCE and
// a state; the token in the keyring), its row with the status counted
// as the server counts it and its visibility, the post under an
// Idempotency-Key kept before the request, and its outcome in the history.
class MastodonPublishing : public NetworkPart {
 public:
  MastodonPublishing(wxFrame* frame, NetworkPartServices services);
  ~MastodonPublishing() override;
  MastodonPublishing(const MastodonPublishing&) = delete;
  MastodonPublishing& operator=(const MastodonPublishing&) = delete;

  std::string_view Id() const override { return kMastodonServiceId; }
  std::string_view Name() const override { return "Mastodon"; }

  // An account whose token the server still takes, as far as is known.
  bool Connected() const override { return account_.has_value() && !signInNeeded_; }
  std::optional<NetworkAccount> SendingAccount() const override {
    if (!Connected()) return std::nullopt;
    return PostingAccount();
  }
  const std::optional<KeptAccount>& Account() const { return account_; }

  // "учётные записи" at the Mastodon page.
  void ShowAccountsDialog() override;
  void AddAccountPage(AccountsDialog& dialog) override;
  // "войти": registers the program with the server if need be, then opens
  // the server's authorize page in the view.
  void SignIn(const std::string& typedServer);
  void SignOut();
  // An address the view caught on its way to kMastodonRedirect.
  void OnRedirect(const std::string& address);

  // The Mastodon button with an account: its row with the status made from
  // `texts`. False without one: the caller opens the share page.
  bool ShowInPublishing(const CatalogueService& service, const PostTexts& texts) override;
  bool CanPublish() const override;
  // The status shown, once.
  void Publish() override;
  // Left to the server (scheduled_at) when the time is far enough ahead for
  // it; nearer, kept in the history for the program to send, and said so.
  bool CanSchedule() const override { return true; }
  bool Schedule(const ScheduleChoice& choice) override;
  // GET, PUT and DELETE of /api/v1/scheduled_statuses with the account's token.
  bool ListServerScheduled(ServerScheduledListed done) override;
  void MoveServerScheduled(const std::string& id, std::int64_t due,
                           ServerScheduledDone done) override;
  void CancelServerScheduled(const std::string& id, ServerScheduledDone done) override;

  // The published status of this address, from the history.
  std::optional<ServiceOutcome> Published(std::string_view url) const override;

  // The share page's figures for the server at `instance` (the host typed
  // in "сервисы"): those it last told, here or in an earlier run; nullopt
  // until it has told sane ones.
  std::optional<MastodonLimits> ShareLimits(std::string_view instance) const;
  // Asks the server at `instance` for its figures on the worker, unless a
  // question to it is under way.
  void LearnShareLimits(const std::string& instance);
  // A share template that follows the server's limits, at those of the
  // server at `server`, once it has told them; until then the catalogue's,
  // and the server is asked.
  CatalogueService AtShareServer(const CatalogueService& service,
                                 const std::string& server) override;
  void ShareServerGiven(const std::string& server) override { LearnShareLimits(server); }

  MastodonAccountPanel* AccountsPanel() const { return accountsPanel_; }
  PostRow* Row() const { return row_; }
  bool SigningIn() const { return registering_ || signIn_.has_value() || exchanging_; }
  bool Sending() const override { return sending_; }
  // Addresses of the program's own sent to the view during a sign-in with
  // a state that is not its own, and dropped.
  int RefusedRedirects() const { return refusedRedirects_; }
  MastodonVisibility Visibility() const { return visibility_; }

 private:
  void OnRegistered(const std::string& server, const MastodonApp& app);
  void OnSignInFailed(const std::string& notice);
  void OnSignedIn(const MastodonAccount& account);
  void EndSignInPage();
  void ShowStatus();
  // GET /api/v2/instance on the worker; `then` on the GUI thread, with
  // nullopt when the server gave no usable answer.
  void AskForLimits(const std::string& server,
                    std::function<void(const std::optional<MastodonLimits>&)> then);
  void FetchLimits(const std::string& server);
  // Asks the server on the worker whether it still takes the account's
  // token (and, `withLimits`, for its limits with it); a refusal marks the
  // account as needing a new sign-in. `then` on the GUI thread.
  void CheckAccount(bool withLimits, std::function<void(const MastodonAccountCheck&)> then);
  void KeepShareLimits(const std::string& host, const MastodonLimits& limits);
  void OnChosen(int index);
  // The server's limits as far as they are known; `known`: it has told them.
  MastodonLimits Limits(bool* known = nullptr) const;
  // The status of the row's texts, or of the text written for Mastodon.
  void MakeStatus();
  void OnTextWritten(const std::string& text);
  void OnTextReverted();
  // "цепочкой" offered when the whole text does not fit one status, and the
  // count of the thread or, when `recount`, of the single status.
  void ShowThreadOffer(bool recount);
  void ShowSingleCount();
  bool ThreadGoes() const;
  // What the core sends in place of the single status: the thread, or the
  // status with the row's pictures; nullopt: neither was chosen.
  std::optional<MastodonThreadRequest> CoreRequest(const KeptKey& key);
  // The post's "sending" outcome under `key`, first sent at `firstSent`:
  // the post's id, 0 without a history; nullopt when the history would not
  // take it, which the row then says, and nothing may be sent.
  std::optional<std::int64_t> WriteDown(const std::string& key, std::int64_t firstSent);
  void Send(const std::string& key, std::int64_t firstSent);
  void LookUpThenSend(const std::string& key, std::int64_t sentAt);
  void SendOnWorker(std::int64_t postId, const KeptKey& key);
  NetworkAccount PostingAccount() const;
  // The post kept in the history for its time, with why the server does not
  // keep it.
  bool KeepForLater(const ScheduleChoice& choice, const std::string& why);
  void OnServerScheduled(std::int64_t due);
  // What a key of a status scheduled on the server was made for.
  struct ScheduleKeyFor {
    std::string url;
    std::string text;  // the status's
    std::int64_t due = 0;
    bool operator==(const ScheduleKeyFor&) const = default;
  };
  void OnServerScheduleFailed(const std::string& notice);
  void OnLookedUp(std::int64_t postId, const std::optional<MastodonStatus>& found,
                  const std::string& key);
  void OnLookUpFailed(const std::string& notice, const std::optional<std::string>& noAccess);
  void OnPublished(std::int64_t postId, const std::string& key, const MastodonStatus& status,
                   bool found = false);
  void OnPublishFailed(std::int64_t postId, const std::string& key, const std::string& notice,
                       bool final, const std::optional<std::string>& noAccess);
  // The server no longer takes the account's token (`why`, for the page).
  void OnTokenRefused(const std::string& why);
  void ShowSignInNeeded();
  std::string TypedServer() const;

  wxFrame* frame_;
  NetworkPartServices services_;
  std::optional<MastodonAccountStore> accounts_;
  std::optional<KeptAccount> account_;  // handle: "<username>@<host>"
  bool signInNeeded_ = false;           // the server no longer takes the token
  std::string whyNoAccess_;             // and why, for the account's page
  PublishingWorker worker_;
  wxWeakRef<MastodonAccountPanel> accountsPanel_;
  wxWeakRef<PostRow> row_;
  // The sign-in: the app being registered, the authorize page on show, the
  // code being exchanged.
  bool registering_ = false;
  std::optional<MastodonSignIn> signIn_;
  bool exchanging_ = false;
  bool pageShown_ = false;
  int refusedRedirects_ = 0;
  std::map<std::string, MastodonLimits> limits_;  // per server, as it answered
  // The share page's, per host in lower case, and the hosts being asked.
  std::map<std::string, MastodonLimits> shareLimits_;
  std::set<std::string> askingForLimits_;
  std::optional<CatalogueService> service_;  // of the row
  PostTexts texts_;                          // of the row
  MastodonStatusText status_;                // shown in the row
  std::vector<std::string> problems_;        // what stops status_ from going
  RowWriting writing_;
  // The Idempotency-Key of the last status scheduled on the server, kept
  // while its answer may have been lost; "" once it is known.
  std::string scheduleKey_;
  ScheduleKeyFor scheduleKeyFor_;
  RowPicturing pictures_;
  std::vector<std::string> threadTexts_;  // of the whole text; empty: it fits one status
  MastodonVisibility visibility_ = MastodonVisibility::kPublic;
  std::string pendingKey_;  // without a history: the key of the post shown, kept for a retry
  bool sending_ = false;
  bool posted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
