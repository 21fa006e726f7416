#include "posting/accounts_dialog_ui.h"

#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "widgets/accessibility_ui.h"
#include "widgets/dialog_buttons_ui.h"

namespace quillbay {

AccountsDialog::AccountsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Utf8("учётные записи"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "AccountsDialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The networks are a list beside the pages, not a GTK notebook's tabs:
  // a screen reader's questions about the tabs of a notebook that wx fills
  // met criticals of GTK's ("gtk_notebook_get_tab_label: assertion 'list
  // != NULL' failed", once per page) as soon as the dialog came up.
  pages_ =
      new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT, "AccountPages");
  column->Add(pages_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  AddCloseButton(*this, *buttons);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
}

wxWindow* AccountsDialog::PageParent() const { return pages_; }

void AccountsDialog::AddPage(wxWindow* page, const std::string& network) {
  pages_->AddPage(page, Utf8(network));
  FitPages();
}

void AccountsDialog::ShowPage(wxWindow* page) {
  const int index = pages_->FindPage(page);
  if (index != wxNOT_FOUND) pages_->ChangeSelection(static_cast<std::size_t>(index));
  Show();
  Raise();
}

void AccountsDialog::FitPages() {
  pages_->InvalidateBestSize();
  Layout();
  Fit();
}

wxStaticText* AccountCaption(wxWindow* page, const char* text) {
  return new wxStaticText(page, wxID_ANY, Utf8(text));
}

wxTextCtrl* AddAccountField(wxWindow* page, wxSizer& column, const char* caption, const char* name,
                            long style, const char* spokenName) {
  auto* label = AccountCaption(page, caption);
  column.Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  auto* field = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxSize(kAccountPageTextWidth, -1), style, wxDefaultValidator, name);
  LabelField(field, label, spokenName ? Utf8(spokenName) : label->GetLabelText());
  column.Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  return field;
}

void AddAccountHeading(wxWindow* page, wxSizer& column, const char* network, const char* advice) {
  auto* heading = AccountCaption(page, network);
  heading->SetFont(heading->GetFont().Bold());
  column.Add(heading, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  auto* text = AccountCaption(page, advice);
  text->Wrap(kAccountPageTextWidth);
  column.Add(text, 0, wxLEFT | wxRIGHT | wxTOP, 8);
}

wxStaticText* AddAccountStatus(wxWindow* page, wxSizer& column, const char* name) {
  auto* status =
      new wxStaticText(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, name);
  column.Add(status, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  return status;
}

AccountButtons AddAccountButtons(wxWindow* page, wxSizer& column, AccountButton first,
                                 AccountButton second, int flags) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  AccountButtons made{};
  for (AccountButton* button : {&first, &second}) {
    auto* created = new wxButton(page, wxID_ANY, Utf8(button->label), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, button->name);
    created->Bind(wxEVT_BUTTON,
                  [pressed = std::move(button->pressed)](wxCommandEvent&) { pressed(); });
    row->Add(created, 0, wxRIGHT, 8);
    (button == &first ? made.first : made.second) = created;
  }
  column.Add(row, 0, flags, 8);
  return made;
}

void TellOnAccountPage(wxWindow* page, wxStaticText* status, const std::string& text) {
  status->SetLabelText(Utf8(text));
  status->Wrap(kAccountPageTextWidth);
  Announce(wxGetTopLevelParent(page), Utf8(text));
  page->Layout();
  if (auto* dialog = dynamic_cast<AccountsDialog*>(wxGetTopLevelParent(page))) dialog->FitPages();
}

}  // namespace quillbay
