#pragma once
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "networks/vk/vk_account.h"
#include "networks/vk/vk_account_panel_ui.h"
#include "networks/vk/vk_account_store.h"
#include "networks/vk/vk_client.h"
#include "networks/vk/vk_post.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/network_part_ui.h"
#include "posting/post_row_ui.h"
#include "posting/row_writing_ui.h"
#include "publishing/network.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"

namespace quillbay {

// Posting to ВКонтакте through its API: the account signed in with VK ID's
// page in the program's view (the authorization code with PKCE and a
// state; the tokens in the keyring, renewed on the worker before they run
// out), the wall chosen among the own one and the communities the account
// runs, its row, the post under its guid kept before the request, a
// captcha answered once, and the outcome in the history.
class VkPublishing : public NetworkPart {
 public:
  VkPublishing(wxFrame* frame, NetworkPartServices services);
  ~VkPublishing() override;
  VkPublishing(const VkPublishing&) = delete;
  VkPublishing& operator=(const VkPublishing&) = delete;

  std::string_view Id() const override { return kVkServiceId; }
  std::string_view Name() const override { return "ВКонтакте"; }

  // An account VK ID still takes, as far as is known, and an app to renew
  // its tokens through.
  bool Connected() const override;
  void ShowAccountsDialog() override;
  void AddAccountPage(AccountsDialog& dialog) override;
  // "войти": VK ID's authorize page in the view.
  void SignIn();
  void SignOut();
  // An address the view caught on its way to the sign-in's redirect.
  void OnRedirect(const std::string& address);
  void OnWallChosen(int index);

  bool ShowInPublishing(const CatalogueService& service, const PostTexts& texts) override;
  bool CanPublish() const override;
  // The post shown, once.
  void Publish() override;
  std::optional<ServiceOutcome> Published(std::string_view url) const override;

  // The app id signing in goes through, and whether it is the user's own
  // (their services.json's) rather than the program's.
  std::string AppId() const;
  bool UsersOwnAppId() const;

  VkAccountPanel* AccountsPanel() const { return panel_; }
  PostRow* Row() const { return row_; }
  const std::optional<KeptVkAccount>& Account() const { return account_; }
  bool SigningIn() const { return signIn_.has_value() || exchanging_; }
  bool Sending() const override { return sending_; }
  bool FetchingWalls() const { return fetchingWalls_; }
  int RefusedRedirects() const { return refusedRedirects_; }

 private:
  // The walls the chooser offers: the own one first, then the communities.
  std::vector<std::pair<VkWall, std::string>> Walls() const;
  // "своей стене", "стене сообщества «…»": where the post goes.
  std::string WallText() const;
  void ShowPage();
  void FetchWalls();
  void OnSignedIn(std::int64_t userId, const std::vector<VkGroup>& groups,
                  const std::string& groupsNotice);
  void OnSignInFailed(const std::string& notice);
  void OnTokenRefused(const std::string& notice);
  void EndSignInPage();
  void Keep();
  NetworkAccount PostingAccount() const;
  void Tell(const std::string& text, bool accounts = false);
  void ShowContent();
  // The count line of post_.
  std::string CountLine() const;
  // The post of the row's texts, or of the text written for ВКонтакте.
  void MakePost();
  void OnTextWritten(const std::string& text);
  void OnTextReverted();
  void OnPublished(const PublishedPost& published);
  void OnPublishFailed(const std::string& notice, bool signInAgain, const std::string& captchaSid,
                       const std::optional<std::string>& captchaPicture);

  wxFrame* frame_;
  NetworkPartServices services_;
  VkEndpoints endpoints_;
  std::unique_ptr<PostHistory> historyInMemory_;
  std::optional<VkAccountStore> store_;
  std::optional<KeptVkAccount> account_;
  bool signInNeeded_ = false;
  std::vector<VkGroup> groups_;  // as groups.get last answered
  PublishingWorker worker_;
  wxWeakRef<VkAccountPanel> panel_;
  wxWeakRef<PostRow> row_;
  std::optional<VkSignIn> signIn_;
  bool exchanging_ = false;
  bool fetchingWalls_ = false;
  int refusedRedirects_ = 0;
  std::optional<CatalogueService> service_;  // of the row
  PostTexts texts_;
  VkPost post_;
  std::vector<std::string> problems_;  // what stops post_ from going
  RowWriting writing_;
  std::string captchaSid_;  // error 14's, until its answer has gone once
  bool sending_ = false;
  bool posted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
