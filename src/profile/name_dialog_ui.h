#pragma once
#include <wx/dialog.h>

#include <string>

#include "profile/name_store.h"

class wxPanel;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

class FlatButton;

// The name dialog: a field for the user's name and a "сохранить" button. It
// is created once, hidden, and shown modally whenever the name is asked for;
// callers ignore its result. Saving goes through SaveUserName with `store`
// and changes `UserName` only when the store took the name.
class TForm2 : public wxDialog {
 public:
  TForm2(wxWindow* parent, std::string& UserName, NameStore& store);

  // The layout, under the names the rest of the program and its tests use.
  // Panel1 fills the dialog; the four frame strips are docked on its edges,
  // and Label1, Edit1 and SpeedButton1 are placed in Panel1's coordinates.
  wxPanel* Panel1 = nullptr;
  wxPanel* Panel6 = nullptr;  // top strip
  wxPanel* Panel5 = nullptr;  // left strip
  wxPanel* Panel8 = nullptr;  // right strip
  wxPanel* Panel7 = nullptr;  // bottom strip
  wxStaticText* Label1 = nullptr;
  wxTextCtrl* Edit1 = nullptr;
  FlatButton* SpeedButton1 = nullptr;

  // Shown: the field gets the current name and the focus.
  void FormShow(wxShowEvent& event);
  // Saves the field's text as the name and closes the dialog; a failed save
  // is reported in the error box and the dialog stays open.
  void SpeedButton1Click(wxCommandEvent& event);
  // Enter or keypad Enter, with any modifier, does what the button does.
  void Edit1KeyDown(wxKeyEvent& event);

 private:
  void LayOutStrips();
  void OnTitleBarClose(wxCloseEvent& event);
  void Finish(int result);

  std::string& UserName_;
  NameStore& store_;
};

}  // namespace quillbay
