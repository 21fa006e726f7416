#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "teaching/teaching.h"

class wxButton;
class wxCheckBox;
class wxRadioBox;
class wxTextCtrl;

namespace quillbay {

// The last step of a teaching: the service's name (the page's host to begin
// with), how it wants its tags and which parameters of the page's address
// its add page keeps (a check box each, those that look like tokens
// unticked), with the entry that will be saved. Not
// modal; "сохранить" hands the service to `save`, which answers whether it
// was saved (the dialog then closes) or not (it stays, for another try or
// "отмена").
class TeachDialog : public wxDialog {
 public:
  using Save = std::function<bool(const CatalogueService& service)>;
  // `entryText` shows a service as the file will hold it.
  using EntryText = std::function<std::string(const CatalogueService& service)>;

  TeachDialog(wxWindow* parent, TeachingRound round, std::string id, Save save,
              EntryText entryText);

  wxTextCtrl* NameField() const { return name_; }
  wxRadioBox* TagStyleChoice() const { return tagStyle_; }
  wxTextCtrl* Preview() const { return preview_; }
  // One per query parameter of the page's address, in the address's order.
  const std::vector<wxCheckBox*>& ParameterBoxes() const { return parameterBoxes_; }
  wxButton* SaveButton() const { return save_; }

  const TeachingRound& Round() const { return round_; }
  // The service as the dialog's choices make it now.
  CatalogueService Service() const;

 private:
  void OnChanged();
  void OnSave();

  TeachingRound round_;
  std::string id_;
  Save saveAction_;
  EntryText entryText_;
  wxTextCtrl* name_ = nullptr;
  wxRadioBox* tagStyle_ = nullptr;
  wxTextCtrl* preview_ = nullptr;
  std::vector<wxCheckBox*> parameterBoxes_;
  wxButton* save_ = nullptr;
};

}  // namespace quillbay
