#include "app/services_dialog_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/window_style_ui.h"
#include "services/service_lineup.h"

namespace quillbay {
namespace {

const wxColour kHintColour(0xCE, 0x1E, 0x04);

}  // namespace

ServicesDialog::ServicesDialog(wxWindow* parent, const ServiceLineup& lineup,
                               const std::string& instance, ServicesDialogActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("сервисы"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "ServicesDialog"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, Utf8("Кнопки сервисов в колонке слева:")), 0, wxALL,
              8);
  // Twenty-odd check boxes do not fit every screen: they scroll.
  auto* list = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(300, 320),
                                    wxVSCROLL | wxBORDER_THEME, "ServiceList");
  list->SetScrollRate(0, 10);
  auto* boxes = new wxBoxSizer(wxVERTICAL);
  for (const LineupEntry& entry : lineup.All()) {
    auto* box = new wxCheckBox(list, wxID_ANY, Utf8(entry.name), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, Utf8(entry.id));
    box->SetValue(lineup.IsShown(entry.id));
    const std::string id = entry.id;
    box->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent& event) {
      if (actions_.setShown) actions_.setShown(id, event.IsChecked());
    });
    boxes->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    boxes_[id] = box;
  }
  list->SetSizer(boxes);
  list->FitInside();
  column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

  column->Add(
      new wxStaticText(this, wxID_ANY, Utf8("Сервер Mastodon (например, mastodon.social):")), 0,
      wxLEFT | wxRIGHT | wxTOP, 8);
  instanceField_ = new wxTextCtrl(this, wxID_ANY, Utf8(instance), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "MastodonInstance");
  instanceField_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnInstanceEdited(); });
  column->Add(instanceField_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  instanceHint_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  instanceHint_->SetForegroundColour(kHintColour);
  column->Add(instanceHint_, 0, wxLEFT | wxRIGHT, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* folder =
      new wxButton(this, wxID_ANY, Utf8("Открыть папку services.json"), wxDefaultPosition,
                   wxDefaultSize, 0, wxDefaultValidator, "OpenServicesFolder");
  folder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openFolder) actions_.openFolder();
  });
  buttons->Add(folder, 0, wxRIGHT, 8);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CLOSE, Utf8("Закрыть")));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
  SetEscapeId(wxID_CLOSE);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
}

wxCheckBox* ServicesDialog::CheckBox(const std::string& id) const {
  const auto found = boxes_.find(id);
  return found == boxes_.end() ? nullptr : found->second;
}

void ServicesDialog::OnInstanceEdited() {
  const std::string text = instanceField_->GetValue().Strip(wxString::both).utf8_string();
  const bool taken = !actions_.setInstance || actions_.setInstance(text);
  instanceHint_->SetLabel(taken ? wxString()
                                : Utf8("Только имя сервера: буквы, цифры, точки, дефисы и порт"));
  Layout();
}

}  // namespace quillbay
