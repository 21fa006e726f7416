#include "networks/mastodon/mastodon_account_panel_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
MastodonAccountPanel::MastodonAccountPanel(wxWindow* parent, MastodonAccountActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "MastodonAccount"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  AddAccountHeading(this, *column, "Mastodon",
                    "«Войти» открывает страницу входа вашего сервера Mastodon в окне "
                    "программы: войдите там, если ещё не вошли, и разрешите доступ. Пароль "
                    "программе не передаётся; её доступ можно отозвать в настройках "
                    "Mastodon («Настройки» → «Авторизованные приложения»).");
  server_ = AddAccountField(this, *column, "Сервер (например, mastodon.social):", "MastodonServer",
                            0, "Сервер Mastodon");

  status_ = AddAccountStatus(this, *column, "MastodonAccountStatus");
  const AccountButtons buttons = AddAccountButtons(
      this, *column,
      {"войти", "SignInMastodon",
       [this] {
         if (actions_.signIn)
           actions_.signIn(server_->GetValue().Strip(wxString::both).utf8_string());
       }},
      {"выйти", "SignOutMastodon",
       [this] {
         if (actions_.signOut) actions_.signOut();
       }},
      wxEXPAND | wxALL);
  signIn_ = buttons.first;
  signOut_ = buttons.second;
  SetSizerAndFit(column);
}

void MastodonAccountPanel::ShowSignedIn(const std::string& server, const std::string& name,
                                        const std::string& displayName) {
  server_->ChangeValue(Utf8(server));
  server_->Enable(false);
  signIn_->Enable(false);
  signOut_->Enable(true);
  Tell("Вход выполнен: " + (displayName.empty() ? name : displayName + " (" + name + ")") + " на " +
       server + ".");
}

void MastodonAccountPanel::ShowSignedOut(const std::string& server) {
  if (server_->GetValue().empty()) server_->ChangeValue(Utf8(server));
  server_->Enable(true);
  signIn_->Enable(true);
  signOut_->Enable(false);
}

void MastodonAccountPanel::ShowSignInNeeded(const std::string& server) {
  server_->ChangeValue(Utf8(server));
  server_->Enable(true);
  signIn_->Enable(true);
  signOut_->Enable(true);
}

void MastodonAccountPanel::ShowSigningIn() {
  signIn_->Enable(false);
  signOut_->Enable(false);
}

void MastodonAccountPanel::Tell(const std::string& text) {
  statusText_ = text;
  TellOnAccountPage(this, status_, text);
}

}  // namespace quillbay
