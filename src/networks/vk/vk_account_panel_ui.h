#pragma once
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxChoice;
class wxStaticText;

namespace quillbay {

// What the ВКонтакте page of "учётные записи" asks for; its owner signs in
// (VK ID's page in the main window's view) and answers.
struct VkAccountActions {
  std::function<void()> signIn;
  std::function<void()> signOut;
  std::function<void(int index)> wallChosen;
};

// The ВКонтакте page of "учётные записи": which VK ID app signs in, "войти",
// "выйти", where posts go (the own wall or a community the account runs) and
// a line that says what came of it.
class VkAccountPanel : public wxPanel {
 public:
  VkAccountPanel(wxWindow* parent, VkAccountActions actions);

  // Which app signs in, or that none is given (`canSignIn` false).
  void ShowAppId(const std::string& text, bool canSignIn);
  void ShowSignedIn();
  void ShowSignedOut();
  // VK ID no longer takes the tokens: "войти" again, "выйти" to drop them.
  void ShowSignInNeeded();
  void ShowSigningIn();
  // The walls the account may post to, `selected` picked; none: the row is
  // empty and disabled.
  void ShowWalls(const std::vector<std::string>& walls, int selected);
  void Tell(const std::string& text);

  wxButton* SignInButton() const { return signIn_; }
  wxButton* SignOutButton() const { return signOut_; }
  wxChoice* WallChoice() const { return walls_; }
  wxStaticText* AppIdLine() const { return appId_; }
  const std::string& StatusText() const { return statusText_; }

 private:
  VkAccountActions actions_;
  wxStaticText* appId_ = nullptr;
  wxChoice* walls_ = nullptr;
  wxButton* signIn_ = nullptr;
  wxButton* signOut_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string statusText_;
  bool canSignIn_ = false;
};

}  // namespace quillbay
