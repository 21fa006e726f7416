#pragma once
#include <wx/dialog.h>

#include <string>

#include "profile/user_profile.h"

class wxPanel;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

class FlatButton;

// The name dialog: a field for the user's name and a "сохранить" button. It
// is created once, hidden, and shown modally whenever the name is asked for;
// callers ignore its result. Saving goes through the profile, which takes the
// name only when its store took it.
class NameDialog : public wxDialog {
 public:
  NameDialog(wxWindow* parent, UserProfile& profile);

  // The white body fills the dialog; the four frame strips are docked on its
  // edges and the prompt, the field and the button are placed in the body's
  // coordinates. Each control's window name is the stored layout's.
  wxPanel* Body() const { return body_; }
  wxPanel* TopStrip() const { return topStrip_; }
  wxPanel* LeftStrip() const { return leftStrip_; }
  wxPanel* RightStrip() const { return rightStrip_; }
  wxPanel* BottomStrip() const { return bottomStrip_; }
  wxStaticText* Prompt() const { return prompt_; }
  wxTextCtrl* NameField() const { return nameField_; }
  FlatButton* SaveButton() const { return saveButton_; }

 private:
  // Shown: the field gets the current name and the focus.
  void OnShown(wxShowEvent& event);
  // Saves the field's text as the name and closes the dialog; a failed save
  // is reported in the error box and the dialog stays open.
  void OnSaveClicked(wxCommandEvent& event);
  // Enter or keypad Enter, with any modifier, does what the button does.
  void OnNameFieldKeyDown(wxKeyEvent& event);
  void OnTitleBarClose(wxCloseEvent& event);
  void LayOutStrips();
  void Finish(int result);

  UserProfile& profile_;
  wxPanel* body_ = nullptr;
  wxPanel* topStrip_ = nullptr;
  wxPanel* leftStrip_ = nullptr;
  wxPanel* rightStrip_ = nullptr;
  wxPanel* bottomStrip_ = nullptr;
  wxStaticText* prompt_ = nullptr;
  wxTextCtrl* nameField_ = nullptr;
  FlatButton* saveButton_ = nullptr;
};

}  // namespace quillbay
