#include "profile/name_dialog_ui.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>

#include "app/accessibility_ui.h"
#include "common/failure_report.h"
#include "profile/user_name.h"
#include "widgets/compact_entry_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/fonts_ui.h"

namespace quillbay {
namespace {

const wxColour kFrameColour(0xC0, 0xDF, 0xF1);
const wxColour kSaveCaptionColour(0x27, 0x83, 0xBA);
constexpr int kStrip = 9;  // width of the light-blue frame around the white area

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

TForm2::TForm2(wxWindow* parent, std::string& UserName, NameStore& store)
    : wxDialog(parent, wxID_ANY, "Quillbay", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "Form2"),
      UserName_(UserName),
      store_(store) {
  SetBackgroundColour(kFrameColour);
  SetFont(PixelFont("MS Sans Serif", 11));
  // The dialog has no Cancel button, and Esc leaves it open, as on Windows.
  SetEscapeId(wxID_NONE);

  Panel1 = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(152, 94), wxBORDER_NONE, "Panel1");
  Panel1->SetBackgroundColour(*wxWHITE);

  // The strips in the order they were docked: top and bottom span the whole
  // width, left and right fill the height between them.
  Panel6 = new FrameStrip(Panel1, "Panel6");
  Panel5 = new FrameStrip(Panel1, "Panel5");
  Panel8 = new FrameStrip(Panel1, "Panel8");
  Panel7 = new FrameStrip(Panel1, "Panel7");

  const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);

  // Edit1 is created first so that it is first in the tab order.
  Edit1 = new wxTextCtrl(Panel1, wxID_ANY, wxEmptyString, wxPoint(16, 32), wxSize(121, 20),
                         wxBORDER_SIMPLE, wxDefaultValidator, "Edit1");
  MakeCompactEntry(Edit1);
  Edit1->SetFont(PixelFont("Arial", 11));
  Edit1->SetForegroundColour(windowText);
  Edit1->SetBackgroundColour(*wxWHITE);
  Edit1->SetSize(16, 32, 121, 20);

  Label1 = new wxStaticText(Panel1, wxID_ANY, wxString::FromUTF8("Введите Ваше имя:"),
                            wxPoint(16, 16), wxDefaultSize, 0, "Label1");
  Label1->SetFont(PixelFont("Arial", 11));
  Label1->SetForegroundColour(windowText);
  Label1->SetSize(Label1->GetBestSize());
  Label1->Move(16, 16);

  SpeedButton1 = new FlatButton(Panel1, wxID_ANY, wxString::FromUTF8("сохранить"), wxNullBitmap,
                                wxPoint(72, 56), wxSize(65, 22), "SpeedButton1");
  SpeedButton1->SetFont(PixelFont("Arial", 11, /*bold=*/true));
  SpeedButton1->SetForegroundColour(kSaveCaptionColour);
  DescribeNameDialog(*this);

  Panel1->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOutStrips();
    event.Skip();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Panel1->SetSize(GetClientSize());
    event.Skip();
  });

  SetClientSize(152, 94);
  Panel1->SetSize(GetClientSize());
  LayOutStrips();
  CentreOnScreen();

  Bind(wxEVT_SHOW, &TForm2::FormShow, this);
  Bind(wxEVT_CLOSE_WINDOW, &TForm2::OnTitleBarClose, this);
  SpeedButton1->Bind(wxEVT_BUTTON, &TForm2::SpeedButton1Click, this);
  Edit1->Bind(wxEVT_KEY_DOWN, &TForm2::Edit1KeyDown, this);
}

void TForm2::LayOutStrips() {
  const wxSize size = Panel1->GetClientSize();
  const int middle = wxMax(0, size.y - 2 * kStrip);
  Panel6->SetSize(0, 0, size.x, kStrip);
  Panel7->SetSize(0, wxMax(0, size.y - kStrip), size.x, kStrip);
  Panel5->SetSize(0, kStrip, kStrip, middle);
  Panel8->SetSize(wxMax(0, size.x - kStrip), kStrip, kStrip, middle);
}

void TForm2::FormShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) return;
  Edit1->ChangeValue(wxString::FromUTF8(UserName_));
  Edit1->SetFocus();
  // The whole name is selected, so typing replaces it.
  Edit1->SelectAll();
}

void TForm2::SpeedButton1Click(wxCommandEvent&) {
  try {
    SaveUserName(store_, UserName_, Edit1->GetValue().utf8_string());
  } catch (...) {
    ReportFailure(std::current_exception());
    return;
  }
  Finish(wxID_OK);
}

void TForm2::Edit1KeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Consumed here, so the field does not pass the Enter on to a default
    // button or make a line break of it.
    wxCommandEvent click(wxEVT_BUTTON, SpeedButton1->GetId());
    click.SetEventObject(SpeedButton1);
    SpeedButton1Click(click);
    return;
  }
  event.Skip();
}

void TForm2::OnTitleBarClose(wxCloseEvent&) {
  // Closing by the title bar keeps the name as it was.
  Finish(wxID_CANCEL);
}

void TForm2::Finish(int result) {
  if (IsModal()) {
    EndModal(result);
  } else {
    Hide();
  }
}

}  // namespace quillbay
