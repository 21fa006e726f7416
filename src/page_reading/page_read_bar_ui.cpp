#include "page_reading/page_read_bar_ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "look/window_style_ui.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

// The colours of the teaching bar: the program's questions and notes about a
// page look alike.
const wxColour kBarColour(0xFF, 0xF4, 0xCE);
const wxColour kTextColour(0x20, 0x20, 0x20);

}  // namespace

PageReadBar::PageReadBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "PageReadBar") {
  SetBackgroundColour(kBarColour);
  message_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              "PageReadMessage");
  message_->SetForegroundColour(kTextColour);
  giveBack_ = new wxButton(this, wxID_ANY, Utf8("вернуть"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "PageReadGiveBack");
  canonical_ = new wxButton(this, wxID_ANY, Utf8("взять адрес"), wxDefaultPosition, wxDefaultSize,
                            0, wxDefaultValidator, "PageReadCanonical");
  posts_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(360, -1), 0, nullptr, 0,
                        wxDefaultValidator, "PageReadPosts");
  takePost_ = new wxButton(this, wxID_ANY, Utf8("взять"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "PageReadTakePost");
  close_ = new wxButton(this, wxID_ANY, Utf8("закрыть"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "PageReadClose");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(message_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  row->Add(posts_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
  for (wxButton* button : {takePost_, canonical_, giveBack_, close_})
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  SetSizer(row);
  Hide();
}

void PageReadBar::Tell(const wxString& text, bool giveBack, const wxString& canonical) {
  posts_->Hide();
  takePost_->Hide();
  giveBack_->Show(giveBack);
  canonical_->Show(!canonical.empty());
  canonical_->SetToolTip(canonical);
  ShowText(text);
}

void PageReadBar::List(const wxString& text, const std::vector<std::string>& lines) {
  giveBack_->Hide();
  canonical_->Hide();
  posts_->Clear();
  for (const std::string& line : lines) posts_->Append(wxString::FromUTF8(line));
  posts_->SetSelection(lines.empty() ? wxNOT_FOUND : 0);
  posts_->Show();
  takePost_->Show();
  ShowText(text);
  posts_->SetFocus();
}

void PageReadBar::Close() {
  Hide();
  GetParent()->Layout();
}

void PageReadBar::ShowText(const wxString& text) {
  text_ = text;
  message_->SetLabelText(text);  // page texts: an "&" is a letter, not a mnemonic
  Announce(message_, text);
  Show();
  Layout();
  GetParent()->Layout();
  int buttons = 32;
  for (wxWindow* child : GetChildren())
    if (child != message_ && child->IsShown()) buttons += child->GetSize().x;
  message_->Wrap(std::max(200, GetClientSize().x - buttons));
  GetParent()->Layout();
}

}  // namespace quillbay
