#include "teaching/teach_bar_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "look/window_style_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

// A pale yellow strip, as browsers show their own questions about a page.
const wxColour kBarColour(0xFF, 0xF4, 0xCE);
const wxColour kTextColour(0x20, 0x20, 0x20);

}  // namespace

TeachBar::TeachBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "TeachBar") {
  SetBackgroundColour(kBarColour);
  question_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               "TeachQuestion");
  question_->SetForegroundColour(kTextColour);
  address_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, -1),
                            wxTE_PROCESS_ENTER, wxDefaultValidator, "TeachAddress");
  open_ = new wxButton(this, wxID_ANY, Utf8("открыть"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "TeachOpen");
  skip_ = new wxButton(this, wxID_ANY, Utf8("нет такого поля"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "TeachSkip");
  cancel_ = new wxButton(this, wxID_ANY, Utf8("отменить"), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "TeachCancel");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(question_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  row->Add(address_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
  row->Add(open_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  row->Add(skip_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
  row->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  SetSizer(row);
  Hide();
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

void TeachBar::ShowText(const wxString& text) {
  question_->SetLabelText(text);  // the page's field names: an "&" is a letter
  Announce(question_, text);
  Show();
  Layout();
  GetParent()->Layout();
  // The text may be longer than the bar is wide: it wraps, and the bar
  // grows.
  int buttons = 32;
  for (wxWindow* child : {static_cast<wxWindow*>(address_), static_cast<wxWindow*>(open_),
                          static_cast<wxWindow*>(skip_), static_cast<wxWindow*>(cancel_)})
    if (child->IsShown()) buttons += child->GetSize().x;
  question_->Wrap(std::max(200, GetClientSize().x - buttons));
  GetParent()->Layout();
}

}  // namespace quillbay
