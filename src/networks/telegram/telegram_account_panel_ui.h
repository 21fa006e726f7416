#pragma once
#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// What the Telegram part of "учётные записи" asks for; its owner does the
// work off the GUI thread and answers with ShowConnected, ShowDisconnected
// or Tell.
struct TelegramAccountActions {
  std::function<void(const std::string& botToken, const std::string& channel)> connect;
  std::function<void()> disconnect;
};

// The Telegram channel in "учётные записи": the bot's token (from
// BotFather), the channel, "подключить" and "отключить", and a line that
// says what came of it.
class TelegramAccountPanel : public wxPanel {
 public:
  TelegramAccountPanel(wxWindow* parent, TelegramAccountActions actions);

  // The channel is connected: it is shown with what Telegram said of it
  // (`about`: the channel's title and the bot, or empty); the token field is
  // emptied.
  void ShowConnected(const std::string& channel, const std::string& about);
  // No channel: the fields can be filled.
  void ShowDisconnected();
  // A check is under way: the buttons wait.
  void ShowConnecting();
  // Says `text` on the panel's line (and to a screen reader).
  void Tell(const std::string& text);

  wxTextCtrl* TokenField() const { return token_; }
  wxTextCtrl* ChannelField() const { return channel_; }
  wxButton* ConnectButton() const { return connect_; }
  wxButton* DisconnectButton() const { return disconnect_; }
  // The text on the line, before it was wrapped.
  const std::string& StatusText() const { return statusText_; }

 private:
  TelegramAccountActions actions_;
  wxTextCtrl* token_ = nullptr;
  wxTextCtrl* channel_ = nullptr;
  wxButton* connect_ = nullptr;
  wxButton* disconnect_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string statusText_;
};

}  // namespace quillbay
