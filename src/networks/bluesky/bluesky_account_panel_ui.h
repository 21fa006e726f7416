#pragma once
#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// What the Bluesky page of "учётные записи" asks for; its owner does the
// work off the GUI thread and answers with ShowConnected, ShowDisconnected or
// Tell.
struct BlueskyAccountActions {
  std::function<void(const std::string& server, const std::string& handle,
                     const std::string& appPassword)>
      connect;
  std::function<void()> disconnect;
};

// The Bluesky page of "учётные записи": the account's server, handle and app
// password, "подключить" and "отключить", and a line that says what came of
// it.
class BlueskyAccountPanel : public wxPanel {
 public:
  BlueskyAccountPanel(wxWindow* parent, BlueskyAccountActions actions);

  // The account is connected: its handle and DID are shown, the password
  // field is emptied.
  void ShowConnected(const std::string& server, const std::string& handle, const std::string& did);
  // No account: the fields can be filled; `server` is put in its field.
  void ShowDisconnected(const std::string& server);
  // A connection is under way: the buttons wait.
  void ShowConnecting();
  // Says `text` on the dialog's line (and to a screen reader).
  void Tell(const std::string& text);

  wxTextCtrl* ServerField() const { return server_; }
  wxTextCtrl* HandleField() const { return handle_; }
  wxTextCtrl* PasswordField() const { return password_; }
  wxButton* ConnectButton() const { return connect_; }
  wxButton* DisconnectButton() const { return disconnect_; }
  wxStaticText* Status() const { return status_; }
  // The text on the line, before it was wrapped.
  const std::string& StatusText() const { return statusText_; }

 private:
  void OnConnect();

  BlueskyAccountActions actions_;
  wxTextCtrl* server_ = nullptr;
  wxTextCtrl* handle_ = nullptr;
  wxTextCtrl* password_ = nullptr;
  wxButton* connect_ = nullptr;
  wxButton* disconnect_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string statusText_;
};

}  // namespace quillbay
