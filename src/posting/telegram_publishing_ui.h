#pragma once
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "posting/telegram_account_panel_ui.h"
#include "posting/telegram_preview_ui.h"
#include "profile/telegram_channel_store.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "publishing/secret_store.h"
#include "publishing/telegram_channel.h"
#include "publishing/telegram_post.h"
#include "services/catalogue_service.h"

namespace quillbay {

// What posting to a Telegram channel works with: the real program passes
// the settings file, the desktop's keyring, the history and Telegram's
// address; tests pass temporary ones and a server of their own.
struct TelegramPublishingServices {
  TelegramChannelStore* channels = nullptr;  // none: no channel is kept between starts
  SecretStore* secrets = nullptr;            // none: no channel can be connected
  PostHistory* history = nullptr;            // none: no history is kept
  std::string api = kTelegramApi;
  // The service's share page with the window's texts, as without a channel.
  std::function<void(const CatalogueService& service)> openSharePage = {};
  // A web address to show in the program's view: the channel, to look at.
  std::function<void(const std::string& address)> openInView = {};
  // An outcome of a post went into the history: the ticks are shown anew.
  std::function<void()> historyChanged = {};
  // "учётные записи", where the channel is connected.
  std::function<void()> openAccounts = {};
};

// Posting to a Telegram channel through the user's bot: the channel
// connected in "учётные записи", the preview with "опубликовать", the
// request on a worker thread, and the history. Telegram has no idempotency
// key: a message whose answer was lost is "uncertain" and is sent again only
// when the user, having looked at the channel, says so.
class TelegramPublishing {
 public:
  TelegramPublishing(wxFrame* frame, TelegramPublishingServices services);
  ~TelegramPublishing();
  TelegramPublishing(const TelegramPublishing&) = delete;
  TelegramPublishing& operator=(const TelegramPublishing&) = delete;

  // A channel is connected: the Telegram button opens the preview.
  bool Connected() const { return channel_.has_value(); }
  const std::optional<std::string>& Channel() const { return channel_; }

  // The Telegram part of "учётные записи", made by the dialog that holds it.
  TelegramAccountPanel* MakeAccountPanel(wxWindow* parent);
  void Connect(const std::string& botToken, const std::string& channel);
  void Disconnect();

  // The Telegram button with a channel connected: the preview of the
  // message made from `texts`. False without a channel: the caller opens
  // the share page.
  bool OpenPreview(const CatalogueService& service, const PostTexts& texts);
  // "опубликовать": the message shown, once. After a lost answer it is sent
  // again only when the user confirms it.
  void Publish();
  // "посмотреть канал": the public channel's page in the program's view.
  void LookAtChannel();
  // "оно в канале": the user found the message whose answer was lost; it is
  // published, under the channel's address (its own is not known).
  void FoundInChannel();

  // The message posted for this address to the connected channel, from the
  // history.
  std::optional<ServiceOutcome> Published(std::string_view url) const;
  // The latest message for this address went out without an answer.
  bool MayBeOut(std::string_view url) const;

  TelegramAccountPanel* AccountPanel() const { return panel_; }
  TelegramPreview* Preview() const { return preview_; }
  bool Sending() const { return sending_; }
  bool ConnectingNow() const { return connecting_; }

 private:
  void OnConnected(const TelegramChannel& channel);
  void OnConnectFailed(const std::string& notice);
  void OnPublished(std::int64_t postId, const TelegramPublishResult& result);
  void OnPublishFailed(std::int64_t postId, const std::string& notice, const std::string& reason,
                       bool uncertain, bool accounts);
  void Record(std::int64_t postId, const ServiceOutcome& outcome);
  // The public channel's address, "https://t.me/<name>"; empty for a private one.
  std::string ChannelAddress() const;
  std::string UncertainNotice() const;

  wxFrame* frame_;
  TelegramPublishingServices services_;
  std::optional<std::string> channel_;
  PublishingWorker worker_;
  // Cleared by wx when they go with their windows.
  wxWeakRef<TelegramAccountPanel> panel_;
  wxWeakRef<TelegramPreview> preview_;
  std::optional<CatalogueService> service_;  // of the preview
  PostTexts texts_;                          // of the preview
  TelegramPost post_;                        // shown in the preview
  bool sending_ = false;
  bool posted_ = false;  // the message shown is published
  bool connecting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
