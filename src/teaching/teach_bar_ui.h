#pragma once
#include "widgets/page_bar_ui.h"

class wxButton;
class wxTextCtrl;

namespace quillbay {

// The bar above the page while the program is taught a service: the
// question, "нет такого поля" and a button that cancels the teaching; or,
// before it, the address of the page to teach on. The window that owns it
// binds the buttons. Hidden until asked for.
class TeachBar : public PageBar {
 public:
  explicit TeachBar(wxWindow* parent);

  // Shows `question` (and the bar), and has a screen reader speak it.
  void Ask(const wxString& question);
  // Asks for the address of the page to teach on; `hint` says what was
  // wrong with the last one.
  void AskForAddress(const wxString& hint = {});

  wxTextCtrl* AddressField() const { return address_; }
  wxButton* OpenButton() const { return open_; }
  wxStaticText* Question() const { return TextLabel(); }
  wxButton* SkipButton() const { return skip_; }
  wxButton* CancelButton() const { return cancel_; }

 private:
  wxTextCtrl* address_ = nullptr;
  wxButton* open_ = nullptr;
  wxButton* skip_ = nullptr;
  wxButton* cancel_ = nullptr;
};

}  // namespace quillbay
