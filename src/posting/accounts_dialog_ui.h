#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxButton;
class wxListbook;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// The "учётные записи" dialog: a page per network, chosen in the list of
// networks on its left, each a panel of its own that its network's part
// makes and answers. It is not modal, and it only hides
// when closed: the parts keep their pages' state.
class AccountsDialog : public wxDialog {
 public:
  explicit AccountsDialog(wxWindow* parent);

  // The parent the networks' panels are made with.
  wxWindow* PageParent() const;
  // A network's panel, as a page named `network`.
  void AddPage(wxWindow* page, const std::string& network);
  // The dialog comes up at `page`.
  void ShowPage(wxWindow* page);
  // A page's content changed size: the dialog fits it.
  void FitPages();

  wxListbook* Pages() const { return pages_; }

 private:
  wxListbook* pages_ = nullptr;
};

// What every network's page is made of: its text width, a caption, a field
// under its caption that a screen reader names by it (or by `spokenName`),
// and the network's name in bold with the advice under it. The field's
// window name is `name`.
inline constexpr int kAccountPageTextWidth = 440;
wxStaticText* AccountCaption(wxWindow* page, const char* text);
wxTextCtrl* AddAccountField(wxWindow* page, wxSizer& column, const char* caption, const char* name,
                            long style = 0, const char* spokenName = nullptr);
void AddAccountHeading(wxWindow* page, wxSizer& column, const char* network, const char* advice);

// The page's line that says what came of its last step, and its two buttons
// side by side (`flags`: the row's borders in the column).
wxStaticText* AddAccountStatus(wxWindow* page, wxSizer& column, const char* name);
struct AccountButton {
  const char* label;
  const char* name;
  std::function<void()> pressed;
};
struct AccountButtons {
  wxButton* first;
  wxButton* second;
};
AccountButtons AddAccountButtons(wxWindow* page, wxSizer& column, AccountButton first,
                                 AccountButton second, int flags);
// Says `text` on the page's status line and to a screen reader, and fits
// the dialog to the line.
void TellOnAccountPage(wxWindow* page, wxStaticText* status, const std::string& text);

}  // namespace quillbay
