#pragma once
#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// What the Mastodon page of "учётные записи" asks for; its owner signs in
// (in the main window's view) and answers with ShowSignedIn, ShowSignedOut
// or Tell.
struct MastodonAccountActions {
  std::function<void(const std::string& server)> signIn;
  std::function<void()> signOut;
};

// The Mastodon page of "учётные записи": the server, "войти" (the server's
// own sign-in page opens in the program's view, where the user is usually
// logged in already), "выйти", and a line that says what came of it.
class MastodonAccountPanel : public wxPanel {
 public:
  MastodonAccountPanel(wxWindow* parent, MastodonAccountActions actions);

  // Signed in: whose account it is.
  void ShowSignedIn(const std::string& server, const std::string& name,
                    const std::string& displayName);
  // No account: the server can be typed; `server` is put in its field when
  // it is empty.
  void ShowSignedOut(const std::string& server);
  // The server no longer takes the account's token: "войти" at the
  // account's own server, and "выйти" to throw the dead token away.
  void ShowSignInNeeded(const std::string& server);
  // A sign-in is under way: "войти" waits.
  void ShowSigningIn();
  // Says `text` on the page's line (and to a screen reader).
  void Tell(const std::string& text);

  wxTextCtrl* ServerField() const { return server_; }
  wxButton* SignInButton() const { return signIn_; }
  wxButton* SignOutButton() const { return signOut_; }
  const std::string& StatusText() const { return statusText_; }

 private:
  MastodonAccountActions actions_;
  wxTextCtrl* server_ = nullptr;
  wxButton* signIn_ = nullptr;
  wxButton* signOut_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string statusText_;
};

}  // namespace quillbay
