#include "widgets/page_bar_ui.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

const wxColour kBarColour(0xFF, 0xF4, 0xCE);
const wxColour kTextColour(0x20, 0x20, 0x20);

}  // namespace

PageBar::PageBar(wxWindow* parent, const wxString& name, const wxString& textName)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, name) {
  SetBackgroundColour(kBarColour);
  label_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            textName);
  label_->SetForegroundColour(kTextColour);
  row_ = new wxBoxSizer(wxHORIZONTAL);
  row_->Add(label_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  SetSizer(row_);
  Hide();
}

void PageBar::AddControl(wxWindow* control, int sides) {
  row_->Add(control, 0, wxALIGN_CENTER_VERTICAL | sides, 4);
}

void PageBar::ShowText(const wxString& text) {
  text_ = text;
  label_->SetLabelText(text);  // page texts and field names: an "&" is a letter, not a mnemonic
  Announce(label_, text);
  Show();
  Layout();
  GetParent()->Layout();
  int controls = 32;
  for (wxWindow* child : GetChildren())
    if (child != label_ && child->IsShown()) controls += child->GetSize().x;
  label_->Wrap(std::max(200, GetClientSize().x - controls));
  GetParent()->Layout();
}

}  // namespace quillbay
