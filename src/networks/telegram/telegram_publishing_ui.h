#pragma once
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "networks/telegram/telegram_account_panel_ui.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_channel_store.h"
#include "networks/telegram/telegram_post.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/network_part_ui.h"
#include "posting/post_row_ui.h"
#include "posting/row_writing_ui.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"

class wxButton;

namespace quillbay {

// What posting to a Telegram channel works with: the window's services and
// the Bot API's address, Telegram's own unless the window's `apis` give
// another (a test's server).
struct TelegramPublishingServices : NetworkPartServices {
  std::string api = kTelegramApi;
};

// Posting to a Telegram channel through the user's bot: the channel
// connected in "учётные записи", its row in the publishing window, the
// request on a worker thread, and the history. Telegram has no idempotency
// key: a message whose answer was lost is "uncertain" and is sent again only
// when the user, having looked at the channel, says so.
class TelegramPublishing : public NetworkPart {
 public:
  TelegramPublishing(wxFrame* frame, NetworkPartServices services);
  ~TelegramPublishing() override;
  TelegramPublishing(const TelegramPublishing&) = delete;
  TelegramPublishing& operator=(const TelegramPublishing&) = delete;

  std::string_view Id() const override { return kTelegramServiceId; }
  std::string_view Name() const override { return "Telegram"; }

  // A channel is connected: the Telegram button opens its row.
  bool Connected() const override { return channel_.has_value(); }
  const std::optional<std::string>& Channel() const { return channel_; }

  // "учётные записи" at the Telegram page.
  void ShowAccountsDialog() override;
  // The Telegram page, made in `dialog`.
  void AddAccountPage(AccountsDialog& dialog) override;
  void Connect(const std::string& botToken, const std::string& channel);
  void Disconnect();

  // The Telegram button with a channel connected: its row with the message
  // made from `texts`. False without a channel: the caller opens
  // the share page.
  bool ShowInPublishing(const CatalogueService& service, const PostTexts& texts) override;
  bool CanPublish() const override;
  // The message shown, once. After a lost answer it is sent
  // again only when the user confirms it.
  void Publish() override;
  // "посмотреть канал": the public channel's page in the program's view.
  void LookAtChannel();
  // "оно в канале": the user found the message whose answer was lost; it is
  // published, under the channel's address (its own is not known).
  void FoundInChannel();

  // The message posted for this address to the connected channel, from the
  // history.
  std::optional<ServiceOutcome> Published(std::string_view url) const override;
  // The latest message for this address went out without an answer.
  bool MayBeOut(std::string_view url) const;

  TelegramAccountPanel* AccountPanel() const { return panel_; }
  PostRow* Row() const { return row_; }
  // The row's "посмотреть канал" and "оно в канале", offered after a
  // lost answer.
  wxButton* LookButton() const { return lookButton_; }
  wxButton* FoundButton() const { return foundButton_; }
  bool Sending() const override { return sending_; }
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
  // The message of the texts was left "sending" by a program that ended.
  bool Interrupted() const;
  // The row's line; `uncertain`: the channel is offered to look at.
  void Tell(const std::string& text, bool uncertain = false, bool accounts = false);
  // The message of the row's texts, or of the text written for Telegram.
  void MakePost();
  void OnTextWritten(const std::string& text);
  void OnTextReverted();

  wxFrame* frame_;
  TelegramPublishingServices services_;
  std::optional<TelegramChannelStore> channels_;
  std::unique_ptr<PostHistory> historyInMemory_;  // when it was given none
  std::optional<std::string> channel_;
  PublishingWorker worker_;
  // Cleared by wx when they go with their windows.
  wxWeakRef<TelegramAccountPanel> panel_;
  wxWeakRef<PostRow> row_;
  wxWeakRef<wxButton> lookButton_;
  wxWeakRef<wxButton> foundButton_;
  std::optional<CatalogueService> service_;  // of the row
  PostTexts texts_;                          // of the row
  TelegramPost post_;                        // shown in the row
  std::vector<std::string> problems_;        // what stops post_ from going
  RowWriting writing_;
  bool sending_ = false;
  bool posted_ = false;  // the message shown is published
  bool connecting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
