#pragma once
#include <wx/panel.h>

class wxButton;
class wxStaticText;

namespace quillbay {

// The bar above the page while the program is taught a service: the
// question, "нет такого поля" and a button that cancels the teaching. The
// window that owns it binds the buttons. Hidden until the first question.
class TeachBar : public wxPanel {
 public:
  explicit TeachBar(wxWindow* parent);

  // Shows `question` (and the bar), and has a screen reader speak it.
  void Ask(const wxString& question);

  wxStaticText* Question() const { return question_; }
  wxButton* SkipButton() const { return skip_; }
  wxButton* CancelButton() const { return cancel_; }

 private:
  wxStaticText* question_ = nullptr;
  wxButton* skip_ = nullptr;
  wxButton* cancel_ = nullptr;
};

}  // namespace quillbay
