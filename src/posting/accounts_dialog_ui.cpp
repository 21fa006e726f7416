#include "posting/accounts_dialog_ui.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "look/window_style_ui.h"

namespace quillbay {

AccountsDialog::AccountsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Utf8("учётные записи"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "AccountsDialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  pages_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "AccountPages");
  column->Add(pages_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CLOSE, Utf8("Закрыть")));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
  SetEscapeId(wxID_CLOSE);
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

}  // namespace quillbay
