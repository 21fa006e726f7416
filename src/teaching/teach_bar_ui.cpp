#include "teaching/teach_bar_ui.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"

namespace quillbay {

TeachBar::TeachBar(wxWindow* parent) : PageBar(parent, "TeachBar", "TeachQuestion") {
  address_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, -1),
                            wxTE_PROCESS_ENTER, wxDefaultValidator, "TeachAddress");
  open_ = new wxButton(this, wxID_ANY, Utf8("открыть"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "TeachOpen");
  skip_ = new wxButton(this, wxID_ANY, Utf8("нет такого поля"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "TeachSkip");
  cancel_ = new wxButton(this, wxID_ANY, Utf8("отменить"), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "TeachCancel");
  AddControl(address_, wxTOP | wxBOTTOM);
  AddControl(open_);
  AddControl(skip_, wxTOP | wxBOTTOM);
  AddControl(cancel_);
}

void TeachBar::Ask(const wxString& question) {
  address_->Hide();
  open_->Hide();
  skip_->Show();
  ShowText(question);
}

void TeachBar::AskForAddress(const wxString& hint) {
  address_->Show();
  open_->Show();
  skip_->Hide();
  ShowText((hint.empty() ? wxString() : hint + " ") +
           Utf8("Откройте страницу, где сервис добавляет записи: её адрес"));
  address_->SetFocus();
}

}  // namespace quillbay
