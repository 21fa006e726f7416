#pragma once
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <string>

class wxCheckBox;
class wxTextCtrl;
class wxStaticText;

namespace quillbay {

class ServiceLineup;

// What the "сервисы" dialog changes; each change applies at once.
struct ServicesDialogActions {
  std::function<void(const std::string& id, bool shown)> setShown;
  // False when the text is no host name; it is then not taken.
  std::function<bool(const std::string& instance)> setInstance;
  std::function<void()> openFolder;
};

// The "сервисы" dialog: a check box per service (the thirteen included) to
// show or hide its button, the server of the blogger's Mastodon account, and
// a button that opens the folder of services.json. It is not modal: the
// window behind it takes each change as it is made.
class ServicesDialog : public wxDialog {
 public:
  ServicesDialog(wxWindow* parent, const ServiceLineup& lineup, const std::string& instance,
                 ServicesDialogActions actions);

  wxCheckBox* CheckBox(const std::string& id) const;
  wxTextCtrl* InstanceField() const { return instanceField_; }
  wxStaticText* InstanceHint() const { return instanceHint_; }

 private:
  void OnInstanceEdited();

  ServicesDialogActions actions_;
  std::map<std::string, wxCheckBox*> boxes_;
  wxTextCtrl* instanceField_ = nullptr;
  wxStaticText* instanceHint_ = nullptr;
};

}  // namespace quillbay
