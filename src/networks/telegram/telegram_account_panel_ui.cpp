#include "networks/telegram/telegram_account_panel_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "look/window_style_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
TelegramAccountPanel::TelegramAccountPanel(wxWindow* parent, TelegramAccountActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "TelegramAccountPanel"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  AddAccountHeading(this, *column, "Telegram",
                    "В канал пишет ваш бот. Создайте его в Telegram у @BotFather (команда "
                    "/newbot): BotFather пришлёт ключ бота вида 123456789:AA… — вставьте его "
                    "сюда. Затем сделайте бота администратором канала с правом публиковать "
                    "сообщения (в настройках канала: «Администраторы» → «Добавить "
                    "администратора»).");

  token_ = AddAccountField(this, *column, "Ключ бота (от BotFather):", "TelegramBotToken",
                           wxTE_PASSWORD);
  channel_ = AddAccountField(
      this, *column, "Канал (@имя, t.me/имя или числовой номер канала):", "TelegramChannel");

  status_ = AddAccountStatus(this, *column, "TelegramStatus");
  const AccountButtons buttons = AddAccountButtons(
      this, *column,
      {"подключить", "ConnectTelegram",
       [this] {
         if (actions_.connect)
           actions_.connect(token_->GetValue().Strip(wxString::both).utf8_string(),
                            channel_->GetValue().Strip(wxString::both).utf8_string());
       }},
      {"отключить", "DisconnectTelegram",
       [this] {
         if (actions_.disconnect) actions_.disconnect();
       }},
      wxEXPAND | wxLEFT | wxRIGHT | wxTOP);
  connect_ = buttons.first;
  disconnect_ = buttons.second;
  // No fixed least size: the panel grows with its line in the dialog.
  SetSizer(column);
  Fit();
  ShowDisconnected();
}

void TelegramAccountPanel::ShowConnected(const std::string& channel, const std::string& about) {
  channel_->ChangeValue(Utf8(channel));
  token_->ChangeValue(wxEmptyString);
  for (wxTextCtrl* field : {token_, channel_}) field->Enable(false);
  connect_->Enable(false);
  disconnect_->Enable(true);
  Tell("Подключён канал " + channel + (about.empty() ? "" : ": " + about) + ".");
}

void TelegramAccountPanel::ShowDisconnected() {
  for (wxTextCtrl* field : {token_, channel_}) field->Enable(true);
  connect_->Enable(true);
  disconnect_->Enable(false);
}

void TelegramAccountPanel::ShowConnecting() {
  connect_->Enable(false);
  disconnect_->Enable(false);
  Tell("Проверяю бота и канал в Telegram…");
}

void TelegramAccountPanel::Tell(const std::string& text) {
  statusText_ = text;
  status_->SetLabelText(Utf8(text));
  status_->Wrap(kAccountPageTextWidth);
  Announce(this, Utf8(text));
  // The dialog it is in grows with the line: the panel's size as its
  // sizer had it is stale now.
  InvalidateBestSize();
  if (auto* dialog = dynamic_cast<AccountsDialog*>(wxGetTopLevelParent(this))) dialog->FitPages();
  // A page whose size the dialog kept is not laid out anew by it.
  Layout();
}

}  // namespace quillbay
