#pragma once
#include <wx/panel.h>

class wxBoxSizer;
class wxStaticText;

namespace quillbay {

// A pale yellow strip above the page, as browsers show their own questions
// about a page: a text that wraps to the bar's width, then the controls its
// owner adds. Hidden until it is first given a text.
class PageBar : public wxPanel {
 public:
  // `name` and `textName` are the window names of the bar and of its text.
  PageBar(wxWindow* parent, const wxString& name, const wxString& textName);

  wxStaticText* TextLabel() const { return label_; }
  // The text shown, before it was wrapped to the bar's width.
  const wxString& Text() const { return text_; }

 protected:
  // Puts `control` (a child of the bar) after the text and what was added
  // before; `sides` get the 4-pixel margin.
  void AddControl(wxWindow* control, int sides = wxALL);
  // Shows the bar with `text` and has a screen reader speak it. The text
  // may be longer than the bar is wide beside the controls shown: it wraps,
  // and the bar grows.
  void ShowText(const wxString& text);

 private:
  wxString text_;
  wxStaticText* label_ = nullptr;
  wxBoxSizer* row_ = nullptr;
};

}  // namespace quillbay
