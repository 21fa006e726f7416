/*
 * Draws one line of text in a window of its own and keeps that window as large as the text. The
 * constructor and SetCaption measure through FitToText, and OnPaint then fills the window and
 * draws the caption at its origin with the same font, so measured size and drawing agree. Changes
 * of colour or underline only repaint. The accessible name is set again with each new caption.
 */
#include "widgets/text_label_ui.h"

#include <wx/dcclient.h>

#include "widgets/accessibility_ui.h"

namespace quillbay {

TextLabel::TextLabel(wxWindow* parent, const wxString& name, const wxString& caption,
                     const wxPoint& pos, const wxFont& font, const wxColour& colour,
                     std::optional<wxColour> background)
    : wxWindow(parent, wxID_ANY, pos, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
               name),
      caption_(caption),
      background_(background) {
  // OnPaint clears the whole area itself, so the system need not erase it first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(font);
  SetForegroundColour(colour);
  Bind(wxEVT_PAINT, &TextLabel::OnPaint, this);
  FitToText();
  SetAccessibleRole(this, AccessibleRole::kLabel);
  SetAccessibleName(this, caption_);
}

void TextLabel::SetCaption(const wxString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  FitToText();
  // A screen reader reads what is shown, also after the text changes.
  SetAccessibleName(this, caption_);
  Refresh();
}

void TextLabel::SetUnderlined(bool underlined) {
  if (underlined == Underlined()) return;
  wxFont font = GetFont();
  font.SetUnderlined(underlined);
  SetFont(font);
  Refresh();
}

void TextLabel::SetTextColour(const wxColour& colour) {
  SetForegroundColour(colour);
  Refresh();
}

void TextLabel::SetBackground(const wxColour& colour) {
  background_ = colour;
  Refresh();
}

wxColour TextLabel::BackgroundShown() const {
  // The parent is asked at each paint, so without an explicit background no copy of its colour can
  // go stale.
  return background_ ? *background_ : GetParent()->GetBackgroundColour();
}

void TextLabel::FitToText() {
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  wxCoord width = 0, height = 0;
  // An empty caption is measured as a space to keep the height of a line; its width is then set to
  // 0.
  dc.GetTextExtent(caption_.empty() ? wxString(" ") : caption_, &width, &height);
  if (caption_.empty()) width = 0;
  SetSize(wxSize(width, height));
  SetMinSize(wxSize(width, height));
}

void TextLabel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(BackgroundShown()));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(caption_, 0, 0);
}

}  // namespace quillbay
