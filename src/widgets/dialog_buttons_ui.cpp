#include "widgets/dialog_buttons_ui.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

namespace quillbay {

void AddCloseButton(wxDialog& dialog, wxSizer& buttons) {
  buttons.AddStretchSpacer();
  buttons.Add(new wxButton(&dialog, wxID_CLOSE, wxString::FromUTF8("Закрыть")));
  dialog.Bind(
      wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.Hide(); }, wxID_CLOSE);
  dialog.SetEscapeId(wxID_CLOSE);
}

}  // namespace quillbay
