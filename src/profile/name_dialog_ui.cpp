#include "profile/name_dialog_ui.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>

#include "common/failure_report.h"
#include "common/product.h"
#include "widgets/accessibility_ui.h"
#include "widgets/compact_entry_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/fonts_ui.h"

namespace quillbay {
namespace {

const wxColour kFrameColour(0xC0, 0xDF, 0xF1);
const wxColour kSaveCaptionColour(0x27, 0x83, 0xBA);
constexpr int kStrip = 9;  // width of the light-blue frame around the white area
// The stored layout, in the body's coordinates.
const wxSize kClientSize(152, 94);
const wxRect kPromptBounds(16, 16, 0, 0);  // sized to its text
const wxRect kFieldBounds(16, 32, 121, 20);
const wxRect kSaveButtonBounds(72, 56, 65, 22);
constexpr int kFontHeight = 11;

// A frame strip is only a coloured area: it must never take the focus,
// neither by Tab nor by a click, or the name field would lose it.
class FrameStrip : public wxPanel {
 public:
  FrameStrip(wxWindow* parent, const wxString& name)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, name) {
    SetBackgroundColour(kFrameColour);
  }
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
};

}  // namespace

NameDialog::NameDialog(wxWindow* parent, UserProfile& profile)
    : wxDialog(parent, wxID_ANY, kProductName, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "Form2"),
      profile_(profile) {
  SetBackgroundColour(kFrameColour);
  SetFont(PixelFont("MS Sans Serif", kFontHeight));
  // The dialog has no Cancel button, and Esc leaves it open, as on Windows.
  SetEscapeId(wxID_NONE);

  body_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), kClientSize, wxBORDER_NONE, "Panel1");
  body_->SetBackgroundColour(*wxWHITE);

  // The strips in the order they were docked: top and bottom span the whole
  // width, left and right fill the height between them.
  topStrip_ = new FrameStrip(body_, "Panel6");
  leftStrip_ = new FrameStrip(body_, "Panel5");
  rightStrip_ = new FrameStrip(body_, "Panel8");
  bottomStrip_ = new FrameStrip(body_, "Panel7");

  const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);

  // The name field is created first so that it is first in the tab order.
  nameField_ = new wxTextCtrl(body_, wxID_ANY, wxEmptyString, kFieldBounds.GetPosition(),
                              kFieldBounds.GetSize(), wxBORDER_SIMPLE, wxDefaultValidator, "Edit1");
  MakeCompactEntry(nameField_);
  nameField_->SetFont(PixelFont("Arial", kFontHeight));
  nameField_->SetForegroundColour(windowText);
  nameField_->SetBackgroundColour(*wxWHITE);
  nameField_->SetSize(kFieldBounds);

  prompt_ = new wxStaticText(body_, wxID_ANY, wxString::FromUTF8("Введите Ваше имя:"),
                             kPromptBounds.GetPosition(), wxDefaultSize, 0, "Label1");
  prompt_->SetFont(PixelFont("Arial", kFontHeight));
  prompt_->SetForegroundColour(windowText);
  prompt_->SetSize(prompt_->GetBestSize());
  prompt_->Move(kPromptBounds.GetPosition());

  saveButton_ =
      new FlatButton(body_, wxID_ANY, wxString::FromUTF8("сохранить"), wxNullBitmap,
                     kSaveButtonBounds.GetPosition(), kSaveButtonBounds.GetSize(), "SpeedButton1");
  saveButton_->SetFont(PixelFont("Arial", kFontHeight, /*bold=*/true));
  saveButton_->SetForegroundColour(kSaveCaptionColour);
  // Screen readers hear the field by the prompt above it.
  LabelField(nameField_, prompt_, prompt_->GetLabel());

  body_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOutStrips();
    event.Skip();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    body_->SetSize(GetClientSize());
    event.Skip();
  });

  SetClientSize(kClientSize);
  body_->SetSize(GetClientSize());
  LayOutStrips();
  CentreOnScreen();

  Bind(wxEVT_SHOW, &NameDialog::OnShown, this);
  Bind(wxEVT_CLOSE_WINDOW, &NameDialog::OnTitleBarClose, this);
  saveButton_->Bind(wxEVT_BUTTON, &NameDialog::OnSaveClicked, this);
  nameField_->Bind(wxEVT_KEY_DOWN, &NameDialog::OnNameFieldKeyDown, this);
}

void NameDialog::LayOutStrips() {
  const wxSize size = body_->GetClientSize();
  const int middle = wxMax(0, size.y - 2 * kStrip);
  topStrip_->SetSize(0, 0, size.x, kStrip);
  bottomStrip_->SetSize(0, wxMax(0, size.y - kStrip), size.x, kStrip);
  leftStrip_->SetSize(0, kStrip, kStrip, middle);
  rightStrip_->SetSize(wxMax(0, size.x - kStrip), kStrip, kStrip, middle);
}

void NameDialog::OnShown(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) return;
  nameField_->ChangeValue(wxString::FromUTF8(profile_.Name()));
  nameField_->SetFocus();
  // The whole name is selected, so typing replaces it.
  nameField_->SelectAll();
}

void NameDialog::OnSaveClicked(wxCommandEvent&) {
  try {
    profile_.SaveName(nameField_->GetValue().utf8_string());
  } catch (...) {
    ReportFailure(std::current_exception());
    return;
  }
  Finish(wxID_OK);
}

void NameDialog::OnNameFieldKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Consumed here, so the field does not pass the Enter on to a default
    // button or make a line break of it.
    wxCommandEvent click(wxEVT_BUTTON, saveButton_->GetId());
    click.SetEventObject(saveButton_);
    OnSaveClicked(click);
    return;
  }
  event.Skip();
}

void NameDialog::OnTitleBarClose(wxCloseEvent&) {
  // Closing by the title bar keeps the name as it was.
  Finish(wxID_CANCEL);
}

void NameDialog::Finish(int result) {
  if (IsModal()) {
    EndModal(result);
  } else {
    Hide();
  }
}

}  // namespace quillbay
