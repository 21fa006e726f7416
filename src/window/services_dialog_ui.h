#pragma once
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxScrolledWindow;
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
  // One place up (-1) or down (+1) in the column; false when it cannot go.
  std::function<bool(const std::string& id, int step)> move = {};
  // The column in the catalogue's order again.
  std::function<void()> restoreOrder = {};
  // The "учётные записи" dialog.
  std::function<void()> openAccounts = {};
  // False when the text is no blog address; it is then not taken.
  std::function<bool(const std::string& address)> setBlogAddress = {};
  // The texts typed into the fields are kept in the settings: called when a
  // field loses the keyboard and when the dialog closes, not per keystroke.
  std::function<void()> keepTyped = {};
  // "следить за блогом" turned on or off.
  std::function<void(bool on)> setWatching = {};
};

// The "сервисы" dialog: a check box per service (the thirteen included), in
// the column's order, to show or hide its button; "выше" and "ниже" (and
// Alt+Up, Alt+Down) move the selected service, "по умолчанию" brings back
// the catalogue's order; the user's server for the share templates that
// need one (a share page on the user's own server), the blog's address, and a button that opens the
// folder of services.json. It is not modal: the window behind it takes each change as it is made.
class ServicesDialog : public wxDialog {
 public:
  // The lineup is the window's, and outlives the dialog.
  ServicesDialog(wxWindow* parent, const ServiceLineup& lineup, const std::string& instance,
                 const std::string& blogAddress, ServicesDialogActions actions);
  // Its fields lose the keyboard while they are destroyed: that is no
  // typing over, and this part is gone by then.
  ~ServicesDialog() override;

  wxCheckBox* CheckBox(const std::string& id) const;
  wxTextCtrl* InstanceField() const { return instanceField_; }
  wxStaticText* InstanceHint() const { return instanceHint_; }
  wxTextCtrl* BlogField() const { return blogField_; }
  wxStaticText* BlogHint() const { return blogHint_; }
  wxCheckBox* WatchBox() const { return watchBox_; }
  wxStaticText* WatchStatus() const { return watchStatus_; }
  // "следить за блогом" as it is, and what its last check said.
  void ShowWatching(bool on, const std::string& status);
  wxButton* UpButton() const { return upButton_; }
  wxButton* DownButton() const { return downButton_; }
  wxButton* DefaultOrderButton() const { return defaultOrderButton_; }

  // The row the buttons and keys move: the one last clicked or focused.
  const std::string& SelectedId() const { return selected_; }
  void Select(const std::string& id);
  // The ids of the rows, top to bottom.
  std::vector<std::string> RowIds() const;

 private:
  void OnInstanceEdited();
  void OnBlogEdited();
  void KeepTyped();
  void OnFieldLeft(wxFocusEvent& event);
  void OnShown(wxShowEvent& event);
  void MoveSelected(int step);
  void RestoreOrder();
  void OnCharHook(wxKeyEvent& event);
  // "выше" and "ниже" only where the selected row can go.
  void EnableOrderButtons();
  // The rows in the lineup's order again.
  void Arrange();

  const ServiceLineup& lineup_;
  ServicesDialogActions actions_;
  wxScrolledWindow* list_ = nullptr;
  wxBoxSizer* rows_ = nullptr;
  std::map<std::string, wxCheckBox*> boxes_;
  std::string selected_;
  wxButton* upButton_ = nullptr;
  wxButton* downButton_ = nullptr;
  wxButton* defaultOrderButton_ = nullptr;
  wxTextCtrl* instanceField_ = nullptr;
  wxStaticText* instanceHint_ = nullptr;
  wxTextCtrl* blogField_ = nullptr;
  wxStaticText* blogHint_ = nullptr;
  wxCheckBox* watchBox_ = nullptr;
  wxStaticText* watchStatus_ = nullptr;
};

}  // namespace quillbay
