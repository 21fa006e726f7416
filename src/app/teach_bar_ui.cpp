#include "app/teach_bar_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/window_style_ui.h"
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
  skip_ = new wxButton(this, wxID_ANY, Utf8("нет такого поля"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "TeachSkip");
  cancel_ = new wxButton(this, wxID_ANY, Utf8("отменить"), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "TeachCancel");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(question_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  row->Add(skip_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
  row->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  SetSizer(row);
  Hide();
}

void TeachBar::Ask(const wxString& question) {
  question_->SetLabel(question);
  Announce(question_, question);
  Show();
  GetParent()->Layout();
  // The question may be longer than the bar is wide: it wraps, and the bar
  // grows.
  question_->Wrap(
      std::max(200, GetClientSize().x - skip_->GetSize().x - cancel_->GetSize().x - 32));
  GetParent()->Layout();
}

}  // namespace quillbay
