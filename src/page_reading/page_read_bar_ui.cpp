#include "page_reading/page_read_bar_ui.h"

#include <wx/button.h>
#include <wx/choice.h>

#include "look/window_style_ui.h"

namespace quillbay {

PageReadBar::PageReadBar(wxWindow* parent) : PageBar(parent, "PageReadBar", "PageReadMessage") {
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
  AddControl(posts_, wxTOP | wxBOTTOM);
  for (wxButton* button : {takePost_, canonical_, giveBack_, close_}) AddControl(button);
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

}  // namespace quillbay
