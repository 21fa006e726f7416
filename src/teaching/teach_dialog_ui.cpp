#include "teaching/teach_dialog_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>

#include "look/window_style_ui.h"
#include "services/share_texts.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

// The choices of the tag style, in the order of the radio box.
constexpr std::array<TagStyle, 3> kTagStyles = {TagStyle::kCommas, TagStyle::kJoined,
                                                TagStyle::kHashtags};
constexpr std::size_t kMaxName = 40;
// A parameter's text on its check box: longer ones are cut, the address in
// the preview shows them whole.
constexpr std::size_t kMaxParameterShown = 60;

wxString ParameterCaption(const std::string& text) {
  wxString caption = Utf8(text);
  if (caption.length() > kMaxParameterShown)
    caption = caption.Left(kMaxParameterShown - 1) + wxString::FromUTF8("…");
  return caption;
}

}  // namespace

TeachDialog::TeachDialog(wxWindow* parent, TeachingRound round, std::string id, Save save,
                         EntryText entryText)
    : wxDialog(parent, wxID_ANY, Utf8("новый сервис"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "TeachDialog"),
      round_(std::move(round)),
      id_(std::move(id)),
      saveAction_(std::move(save)),
      entryText_(std::move(entryText)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* nameCaption = new wxStaticText(this, wxID_ANY, Utf8("Название сервиса:"));
  column->Add(nameCaption, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  name_ = new wxTextCtrl(this, wxID_ANY, Utf8(HostOf(round_.PageAddress())), wxDefaultPosition,
                         wxDefaultSize, 0, wxDefaultValidator, "TeachName");
  name_->SetMaxLength(kMaxName);
  LabelField(name_, nameCaption, nameCaption->GetLabel());
  column->Add(name_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  const wxString styles[] = {Utf8("через запятую: a, b"), Utf8("через пробел: a b_c"),
                             Utf8("хештеги: #a #bc")};
  tagStyle_ = new wxRadioBox(this, wxID_ANY, Utf8("Теги"), wxDefaultPosition, wxDefaultSize, 3,
                             styles, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "TeachTagStyle");
  // A service without a tags field has no use for a style.
  tagStyle_->Enable(round_.Picked(InputField::kTags).has_value());
  column->Add(tagStyle_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  const std::vector<QueryParameter>& parameters = round_.Parameters();
  if (!parameters.empty()) {
    // A page opened from a link often carries one-time values (a nonce, a
    // session id) that must not be written into the file and used again.
    column->Add(new wxStaticText(this, wxID_ANY, Utf8("Оставить в адресе страницы:")), 0,
                wxLEFT | wxRIGHT | wxTOP, 8);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      auto* box =
          new wxCheckBox(this, wxID_ANY, ParameterCaption(parameters[i].text), wxDefaultPosition,
                         wxDefaultSize, 0, wxDefaultValidator, "TeachParameter");
      box->SetValue(round_.ParameterKept(i));
      box->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent& event) {
        round_.KeepParameter(i, event.IsChecked());
        OnChanged();
      });
      parameterBoxes_.push_back(box);
      column->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    }
  }
  auto* previewCaption = new wxStaticText(this, wxID_ANY, Utf8("Будет сохранено в services.json:"));
  column->Add(previewCaption, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  preview_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(520, 200),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP, wxDefaultValidator,
                            "TeachPreview");
  LabelField(preview_, previewCaption, previewCaption->GetLabel());
  column->Add(preview_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  save_ = new wxButton(this, wxID_SAVE, Utf8("сохранить"));
  buttons->Add(save_, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, Utf8("отмена")));
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);

  name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChanged(); });
  tagStyle_->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { OnChanged(); });
  save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  SetDefaultItem(save_);
  OnChanged();
}

CatalogueService TeachDialog::Service() const {
  const int style = tagStyle_->GetSelection();
  const TagStyle tags = round_.Picked(InputField::kTags) && style >= 0
                            ? kTagStyles[static_cast<std::size_t>(style)]
                            : TagStyle::kAsTyped;
  return round_.Service(id_, name_->GetValue().Strip(wxString::both).utf8_string(), tags);
}

void TeachDialog::OnChanged() {
  const CatalogueService service = Service();
  save_->Enable(!service.name.empty() && CodePointCount(service.name) <= kMaxName);
  preview_->ChangeValue(Utf8(entryText_(service)));
}

void TeachDialog::OnSave() {
  if (saveAction_ && saveAction_(Service())) Destroy();
}

}  // namespace quillbay
