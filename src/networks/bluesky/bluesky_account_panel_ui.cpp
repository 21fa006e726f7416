#include "networks/bluesky/bluesky_account_panel_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
BlueskyAccountPanel::BlueskyAccountPanel(wxWindow* parent, BlueskyAccountActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "BlueskyAccount"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  AddAccountHeading(this, *column, "Bluesky",
                    "Для подключения нужен пароль приложения, а не основной пароль Bluesky. "
                    "Пароль приложения создают на сайте Bluesky: «Настройки» → "
                    "«Конфиденциальность и безопасность» → «Пароли приложений» "
                    "(bsky.app/settings/app-passwords). Его можно отозвать там же, не "
                    "меняя основного пароля.");

  server_ = AddAccountField(this, *column,
                            "Сервер (https; свой сервер PDS — его адрес):", "BlueskyServer");
  handle_ = AddAccountField(this, *column, "Имя (например, anna.bsky.social):", "BlueskyHandle");
  password_ =
      AddAccountField(this, *column, "Пароль приложения:", "BlueskyAppPassword", wxTE_PASSWORD);

  status_ = AddAccountStatus(this, *column, "AccountStatus");
  const AccountButtons buttons =
      AddAccountButtons(this, *column, {"подключить", "ConnectAccount", [this] { OnConnect(); }},
                        {"отключить", "DisconnectAccount",
                         [this] {
                           if (actions_.disconnect) actions_.disconnect();
                         }},
                        wxEXPAND | wxALL);
  connect_ = buttons.first;
  disconnect_ = buttons.second;
  SetSizerAndFit(column);
}

void BlueskyAccountPanel::OnConnect() {
  if (!actions_.connect) return;
  actions_.connect(server_->GetValue().Strip(wxString::both).utf8_string(),
                   handle_->GetValue().Strip(wxString::both).utf8_string(),
                   password_->GetValue().Strip(wxString::both).utf8_string());
}

void BlueskyAccountPanel::ShowConnected(const std::string& server, const std::string& handle,
                                        const std::string& did) {
  server_->ChangeValue(Utf8(server));
  handle_->ChangeValue(Utf8(handle));
  password_->ChangeValue(wxEmptyString);
  for (wxTextCtrl* field : {server_, handle_, password_}) field->Enable(false);
  connect_->Enable(false);
  disconnect_->Enable(true);
  Tell("Подключено: " + handle + (did.empty() ? "" : " (" + did + ")") + " на " + server + ".");
}

void BlueskyAccountPanel::ShowDisconnected(const std::string& server) {
  if (server_->GetValue().empty()) server_->ChangeValue(Utf8(server));
  for (wxTextCtrl* field : {server_, handle_, password_}) field->Enable(true);
  connect_->Enable(true);
  disconnect_->Enable(false);
}

void BlueskyAccountPanel::ShowConnecting() {
  connect_->Enable(false);
  disconnect_->Enable(false);
  Tell("Подключаюсь к Bluesky…");
}

void BlueskyAccountPanel::Tell(const std::string& text) {
  statusText_ = text;
  TellOnAccountPage(this, status_, text);
}

}  // namespace quillbay
