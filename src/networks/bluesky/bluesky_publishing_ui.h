#pragma once
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "networks/bluesky/bluesky_account_panel_ui.h"
#include "networks/bluesky/bluesky_post.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/network_part_ui.h"
#include "posting/post_row_ui.h"
#include "posting/row_picturing_ui.h"
#include "posting/row_writing_ui.h"
#include "profile/kept_account.h"
#include "publishing/network.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"

namespace quillbay {

// The row's notice for a post that failed, and whether it offers the
// accounts dialog.
std::pair<std::string, bool> BlueskyFailureNotice(const NetworkError& error);

// Posting to Bluesky through its API: the connected account (the
// "учётные записи" dialog), its row in the publishing window, the requests
// on a worker thread, and the history of what was posted. The window hands
// it the Bluesky button's press and asks it for the ticks.
class BlueskyPublishing : public NetworkPart {
 public:
  BlueskyPublishing(wxFrame* frame, NetworkPartServices services);
  ~BlueskyPublishing() override;
  BlueskyPublishing(const BlueskyPublishing&) = delete;
  BlueskyPublishing& operator=(const BlueskyPublishing&) = delete;

  std::string_view Id() const override;
  std::string_view Name() const override { return "Bluesky"; }

  // An account is connected: the Bluesky button opens its row.
  bool Connected() const override { return account_.has_value(); }
  std::optional<NetworkAccount> SendingAccount() const override {
    if (!account_) return std::nullopt;
    return NetworkAccount{account_->server, account_->handle};
  }
  const std::optional<KeptAccount>& Account() const { return account_; }

  // "учётные записи" at the Bluesky page.
  void ShowAccountsDialog() override;
  // The Bluesky page, made in `dialog`.
  void AddAccountPage(AccountsDialog& dialog) override;
  void Connect(const std::string& server, const std::string& handle,
               const std::string& appPassword);
  void Disconnect();

  // The Bluesky button with an account connected: its row in the publishing
  // window, with the post made from `texts` with the service's template.
  // False without an account: the caller opens the share page.
  bool ShowInPublishing(const CatalogueService& service, const PostTexts& texts) override;
  bool CanPublish() const override;
  // The post shown, once.
  void Publish() override;
  // Kept in the history for its time: Bluesky keeps no post for later.
  bool CanSchedule() const override { return true; }
  bool Schedule(const ScheduleChoice& choice) override;

  // The published post of this address, from the history.
  std::optional<ServiceOutcome> Published(std::string_view url) const override;

  BlueskyAccountPanel* AccountsPanel() const { return accountsPanel_; }
  PostRow* Row() const { return row_; }
  bool Sending() const override { return sending_; }
  bool ConnectingNow() const { return connecting_; }

 private:
  void OnConnected(const std::string& server, const std::string& handle, const std::string& did);
  void OnConnectFailed(const std::string& notice);
  void FetchPicture();
  // The post of the row's texts, or of the text written for Bluesky.
  void MakePost();
  void OnTextWritten(const std::string& text);
  void OnTextReverted();
  // The row's card, and its picture once it is had.
  void ShowCard();
  // "цепочкой" offered when the whole text does not fit one post, and the
  // count of the thread or, when `recount`, of the single post (a row
  // shown afresh has its count and reason already).
  void ShowThreadOffer(bool recount);
  void ShowSingleCount();
  // The thread is ticked and can be split: it goes in place of post_.
  bool ThreadGoes() const;
  // A thread, or a post with pictures: through the core's thread call, each
  // post under its own key kept before the first request.
  void PublishThroughCore();
  void OnPublished(std::int64_t postId, const std::string& recordKey, const std::string& link,
                   bool hadAlready, bool resumed, bool thumbnail);
  // `final`: the server surely made nothing, the outcome is "failed";
  // otherwise the key stays kept for the next press to ask about first.
  void OnPublishFailed(std::int64_t postId, const std::string& recordKey, const std::string& notice,
                       bool final, bool accounts);

  wxFrame* frame_;
  NetworkPartServices services_;
  std::optional<KeptAccountStore> accounts_;
  std::optional<KeptAccount> account_;
  std::unique_ptr<PostHistory> historyInMemory_;  // when it was given none
  PostHistory* history_;                          // never null
  PublishingWorker worker_;
  // Cleared by wx when they go with the window.
  wxWeakRef<BlueskyAccountPanel> accountsPanel_;
  wxWeakRef<PostRow> row_;
  std::optional<CatalogueService> service_;  // of the row
  PostTexts texts_;                          // of the row
  BlueskyPost post_;                         // shown in the row
  std::vector<std::string> problems_;        // what stops post_ from going
  RowWriting writing_;
  RowPicturing pictures_;
  std::vector<BlueskyPost> threadParts_;  // of the whole text; empty: it fits one post
  std::string postedDetail_;              // what went besides the text, for the state line
  unsigned generation_ = 0;               // of the post shown
  bool sending_ = false;
  bool posted_ = false;  // the post shown is published
  bool connecting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
