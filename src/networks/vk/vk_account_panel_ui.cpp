#include "networks/vk/vk_account_panel_ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "look/window_style_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {

VkAccountPanel::VkAccountPanel(wxWindow* parent, VkAccountActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "VkAccount"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  AddAccountHeading(this, *column, "ВКонтакте",
                    "«Войти» открывает страницу входа VK ID в окне программы: войдите там, если "
                    "ещё не вошли, и нажмите «Разрешить». Пароль программе не передаётся; её "
                    "доступ можно отозвать в настройках VK ID.");
  appId_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            "VkAppId");
  column->Add(appId_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* caption = AccountCaption(this, "Где публиковать:");
  column->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  walls_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(kAccountPageTextWidth, -1), 0,
                        nullptr, 0, wxDefaultValidator, "VkWall");
  LabelField(walls_, caption, caption->GetLabelText());
  walls_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
    if (actions_.wallChosen) actions_.wallChosen(event.GetSelection());
  });
  walls_->Enable(false);
  column->Add(walls_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  status_ = AddAccountStatus(this, *column, "VkAccountStatus");
  const AccountButtons buttons = AddAccountButtons(this, *column,
                                                   {"войти", "SignInVk",
                                                    [this] {
                                                      if (actions_.signIn) actions_.signIn();
                                                    }},
                                                   {"выйти", "SignOutVk",
                                                    [this] {
                                                      if (actions_.signOut) actions_.signOut();
                                                    }},
                                                   wxEXPAND | wxALL);
  signIn_ = buttons.first;
  signOut_ = buttons.second;
  signIn_->Enable(false);
  signOut_->Enable(false);
  SetSizerAndFit(column);
}

void VkAccountPanel::ShowAppId(const std::string& text, bool canSignIn) {
  canSignIn_ = canSignIn;
  appId_->SetLabel(Utf8(text));
  appId_->Wrap(kAccountPageTextWidth);
  if (!canSignIn) signIn_->Enable(false);
  Layout();
}

void VkAccountPanel::ShowSignedIn() {
  signIn_->Enable(false);
  signOut_->Enable(true);
}

void VkAccountPanel::ShowSignedOut() {
  signIn_->Enable(canSignIn_);
  signOut_->Enable(false);
  ShowWalls({}, -1);
}

void VkAccountPanel::ShowSignInNeeded() {
  signIn_->Enable(canSignIn_);
  signOut_->Enable(true);
}

void VkAccountPanel::ShowSigningIn() {
  signIn_->Enable(false);
  signOut_->Enable(false);
}

void VkAccountPanel::ShowWalls(const std::vector<std::string>& walls, int selected) {
  walls_->Clear();
  for (const std::string& wall : walls) walls_->Append(Utf8(wall));
  if (selected >= 0 && selected < static_cast<int>(walls.size())) walls_->SetSelection(selected);
  walls_->Enable(!walls.empty());
  Layout();
}

void VkAccountPanel::Tell(const std::string& text) {
  statusText_ = text;
  TellOnAccountPage(this, status_, text);
}

}  // namespace quillbay
