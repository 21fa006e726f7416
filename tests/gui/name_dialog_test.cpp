#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/failure_report.h"
#include "common/product.h"
#include "profile/file_name_store.h"
#include "profile/name_dialog_ui.h"
#include "profile/user_name.h"
#include "support/gui_support.h"
#include "support/test_environment.h"
#include "widgets/flat_button_ui.h"
#include "widgets/message_boxes_ui.h"

// Readable values in failure messages.
static void PrintTo(const wxColour& colour, std::ostream* os) {
  *os << colour.GetAsString(wxC2S_HTML_SYNTAX);
}
static void PrintTo(const wxPoint& point, std::ostream* os) {
  *os << "(" << point.x << ", " << point.y << ")";
}
static void PrintTo(const wxSize& size, std::ostream* os) { *os << size.x << " x " << size.y; }
static void PrintTo(const wxRect& rect, std::ostream* os) {
  *os << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height;
}

namespace quillbay::test {
namespace {

// What ShowModal returns when a test's actions left the dialog open and the
// test closed it itself, so that a dialog that fails to close fails the test
// instead of hanging it.
constexpr int kLeftOpen = -4711;

struct Box {
  BoxKind kind;
  std::string caption;
  std::string text;
};

// The pixel at (x, y) of a bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y) {
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxPoint CentreOnScreen(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

// Moves the real pointer over `window`, so that the window under it gets the
// keyboard (there is no window manager under Xvfb) and hover effects begin.
void PointAt(wxWindow* window) {
  wxUIActionSimulator sim;
  sim.MouseMove(CentreOnScreen(window));
}

bool ToplevelIsActive(wxWindow* window) {
  GtkWidget* top = gtk_widget_get_toplevel(static_cast<GtkWidget*>(window->GetHandle()));
  return GTK_IS_WINDOW(top) && gtk_window_is_active(GTK_WINDOW(top));
}

// Passes everything on to whichever store it points at, so that a test can
// load the name from one folder and then save into another.
class StoreInUse : public NameStore {
 public:
  void OpenKey() override { target->OpenKey(); }
  std::string ReadName() override { return target->ReadName(); }
  void WriteName(const std::string& utf8) override { target->WriteName(utf8); }
  NameStore* target = nullptr;
};

class NameDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempDir("name-dialog") + "/Quillbay";
    InstallErrorBoxAsFailureReporter();
    SetMessageBoxHook([this](BoxKind kind, const std::string& caption, const std::string& text) {
      boxes_.push_back({kind, caption, text});
    });
  }

  void TearDown() override {
    if (dialog_) {
      wxWeakRef<wxWindow> gone(dialog_);
      dialog_->Destroy();
      PumpUntil([&] { return !gone; }, 5000);
    }
    SetMessageBoxHook({});
    InstallErrorBoxAsFailureReporter();
  }

  // A dialog on a store in the test's folder that already holds `stored`,
  // with the profile loaded from it, as the program has it after its start.
  void MakeDialog(const std::string& stored) {
    store_.emplace(folder_);
    storeInUse_.target = &*store_;
    profile_.emplace(storeInUse_);
    profile_->SaveName(stored);
    profile_->Load();
    dialog_ = new NameDialog(nullptr, *profile_);
  }

  // From now on the profile saves into `folder`.
  void SaveInto(const std::string& folder) {
    otherStore_.emplace(folder);
    storeInUse_.target = &*otherStore_;
  }

  // What a fresh start would read from the settings file.
  std::string StoredName() { return FileNameStore(folder_).ReadName(); }

  // Shows the dialog modally and runs `actions` from inside its modal loop
  // once it is on screen with the focus in the name field; returns ShowModal's result.
  int RunModal(const std::function<void()>& actions) {
    ready_ = false;
    wxTheApp->CallAfter([this, actions] {
      PointAt(dialog_->NameField());
      ready_ = PumpUntil(
          [&] {
            return dialog_->IsShownOnScreen() && wxWindow::FindFocus() == dialog_->NameField() &&
                   ToplevelIsActive(dialog_);
          },
          5000);
      if (ready_) actions();
      if (dialog_->IsModal()) dialog_->EndModal(kLeftOpen);
    });
    return dialog_->ShowModal();
  }

  // `text` in the name field with the caret at its end, and `key` pressed
  // there.
  void PressInField(const wxString& text, int key) {
    dialog_->NameField()->ChangeValue(text);
    dialog_->NameField()->SetInsertionPointEnd();
    PointAt(dialog_->NameField());
    PumpFor(30);
    wxUIActionSimulator().Char(key);
  }

  bool WaitUntilClosed() {
    return PumpUntil([&] { return !dialog_->IsModal(); }, 5000);
  }

  std::string folder_;
  std::optional<FileNameStore> store_;
  std::optional<FileNameStore> otherStore_;
  StoreInUse storeInUse_;
  std::optional<UserProfile> profile_;
  NameDialog* dialog_ = nullptr;
  std::vector<Box> boxes_;
  bool ready_ = false;
};

TEST_F(NameDialogTest, LayoutIsTheStoredOne) {
  MakeDialog("Old Name");
  NameDialog& d = *dialog_;

  EXPECT_EQ(d.GetTitle(), "Quillbay");
  EXPECT_FALSE(d.HasFlag(wxRESIZE_BORDER));
  EXPECT_FALSE(d.HasFlag(wxMAXIMIZE_BOX));
  EXPECT_FALSE(d.HasFlag(wxMINIMIZE_BOX));
  EXPECT_TRUE(d.HasFlag(wxCLOSE_BOX));
  EXPECT_EQ(d.GetClientSize(), wxSize(152, 94));
  EXPECT_EQ(d.GetBackgroundColour(), wxColour(0xC0, 0xDF, 0xF1));

  EXPECT_EQ(d.Body()->GetParent(), &d);
  EXPECT_EQ(d.Body()->GetRect(), wxRect(0, 0, 152, 94));
  EXPECT_EQ(d.Body()->GetBackgroundColour(), *wxWHITE);

  // The strips are docked on the body's edges: top and bottom across the whole
  // width, left and right between them.
  const wxColour frame(0xC0, 0xDF, 0xF1);
  for (wxWindow* strip : {d.TopStrip(), d.LeftStrip(), d.RightStrip(), d.BottomStrip()}) {
    EXPECT_EQ(strip->GetParent(), d.Body()) << strip->GetName();
    EXPECT_EQ(strip->GetBackgroundColour(), frame) << strip->GetName();
    EXPECT_FALSE(strip->AcceptsFocus()) << strip->GetName();
  }
  EXPECT_EQ(d.TopStrip()->GetRect(), wxRect(0, 0, 152, 9));
  EXPECT_EQ(d.BottomStrip()->GetRect(), wxRect(0, 85, 152, 9));
  EXPECT_EQ(d.LeftStrip()->GetRect(), wxRect(0, 9, 9, 76));
  EXPECT_EQ(d.RightStrip()->GetRect(), wxRect(143, 9, 9, 76));
  const wxRect white(d.LeftStrip()->GetRect().GetRight() + 1,
                     d.TopStrip()->GetRect().GetBottom() + 1,
                     d.RightStrip()->GetRect().GetLeft() - d.LeftStrip()->GetRect().GetRight() - 1,
                     d.BottomStrip()->GetRect().GetTop() - d.TopStrip()->GetRect().GetBottom() - 1);
  EXPECT_EQ(white.GetSize(), wxSize(134, 76));

  EXPECT_EQ(d.Prompt()->GetParent(), d.Body());
  EXPECT_EQ(d.Prompt()->GetLabel(), wxString::FromUTF8("Введите Ваше имя:"));
  EXPECT_EQ(d.Prompt()->GetPosition(), wxPoint(16, 16));
  EXPECT_EQ(d.Prompt()->GetFont().GetFaceName(), "Liberation Sans");
  EXPECT_DOUBLE_EQ(d.Prompt()->GetFont().GetFractionalPointSize(), 8.25);

  EXPECT_EQ(d.NameField()->GetParent(), d.Body());
  EXPECT_EQ(d.NameField()->GetRect(), wxRect(16, 32, 121, 20));
  EXPECT_TRUE(d.NameField()->HasFlag(wxBORDER_SIMPLE));
  EXPECT_EQ(d.NameField()->GetFont().GetFaceName(), "Liberation Sans");
  EXPECT_DOUBLE_EQ(d.NameField()->GetFont().GetFractionalPointSize(), 8.25);
  EXPECT_EQ(d.NameField()->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);

  EXPECT_EQ(d.SaveButton()->GetParent(), d.Body());
  EXPECT_EQ(d.SaveButton()->GetRect(), wxRect(72, 56, 65, 22));
  EXPECT_EQ(d.SaveButton()->GetLabel(), wxString::FromUTF8("сохранить"));
  EXPECT_FALSE(d.SaveButton()->GetBitmap().IsOk());
  EXPECT_EQ(d.SaveButton()->GetFont().GetFaceName(), "Liberation Sans");
  EXPECT_DOUBLE_EQ(d.SaveButton()->GetFont().GetFractionalPointSize(), 8.25);
  EXPECT_EQ(d.SaveButton()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(d.SaveButton()->GetForegroundColour(), wxColour(0x27, 0x83, 0xBA));

  // On screen, GTK really gives the field its 20 pixels: an entry of the
  // theme would insist on more and overlap the button.
  d.Show();
  GtkWidget* entry = static_cast<GtkWidget*>(d.NameField()->GetHandle());
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(entry) && d.IsShownOnScreen(); }));
  PumpUntil([&] { return gtk_widget_get_allocated_height(entry) == 20; }, 2000);
  EXPECT_EQ(gtk_widget_get_allocated_height(entry), 20);
  EXPECT_EQ(gtk_widget_get_allocated_width(entry), 121);
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_height(entry, &minimum, &natural);
  EXPECT_LE(minimum, 20);
  d.Hide();
}

TEST_F(NameDialogTest, OpensWithTheCurrentNameSelectedInTheFocusedField) {
  MakeDialog("Old Name");
  wxString shown;
  long from = -1;
  long to = -1;
  const int result = RunModal([&] {
    shown = dialog_->NameField()->GetValue();
    dialog_->NameField()->GetSelection(&from, &to);
  });
  ASSERT_TRUE(ready_) << "the dialog never had the focus in the name field";
  EXPECT_EQ(result, kLeftOpen);
  EXPECT_EQ(shown, "Old Name");
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 8);
}

// A name typed and the dialog closed: Enter saves it, the title bar's close
// button saves nothing, and typing alone saves nothing either way.
struct ClosingCase {
  const char* name;
  const char* typed;
  bool byEnter;  // else by the title bar's close button
  int result;
  const char* kept;
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

std::string ClosingCaseName(const ::testing::TestParamInfo<ClosingCase>& info) {
  return info.param.name;
}

class NameDialogClosingTest : public NameDialogTest,
                              public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(NameDialogClosingTest, ATypedNameIsKeptOnlyWhenSaved) {
  const ClosingCase& c = GetParam();
  MakeDialog("Old Name");
  bool closed = false;
  const int result = RunModal([&] {
    wxUIActionSimulator sim;
    sim.Text(c.typed);
    ASSERT_TRUE(PumpUntil([&] { return dialog_->NameField()->GetValue() == c.typed; }, 5000))
        << dialog_->NameField()->GetValue();
    EXPECT_EQ(profile_->Name(), "Old Name") << "typing alone must not save";
    if (c.byEnter)
      sim.Char(WXK_RETURN);
    else
      dialog_->Close();  // what the window's close button sends
    closed = WaitUntilClosed();
  });
  ASSERT_TRUE(ready_);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, c.result);
  EXPECT_FALSE(dialog_->IsShown());
  EXPECT_EQ(profile_->Name(), c.kept);
  EXPECT_EQ(StoredName(), c.kept);
  EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Closing, NameDialogClosingTest,
                         ::testing::Values(ClosingCase{"ByEnter", "Ivan Petrov", true, wxID_OK,
                                                       "Ivan Petrov"},
                                           ClosingCase{"ByTheTitleBar", "Somebody Else", false,
                                                       wxID_CANCEL, "Old Name"}),
                         ClosingCaseName);

TEST_F(NameDialogTest, EnterWithAModifierSavesAndClosesToo) {
  struct Case {
    int key;
    int modifiers;
    const char* name;
  };
  const Case cases[] = {
      {WXK_RETURN, wxMOD_SHIFT, "Anna"},
      {WXK_NUMPAD_ENTER, wxMOD_CONTROL, "Boris"},
      {WXK_RETURN, wxMOD_ALT, "Vera"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDialog("Old Name");
    bool closed = false;
    const int result = RunModal([&] {
      dialog_->NameField()->ChangeValue(c.name);
      wxUIActionSimulator sim;
      sim.Char(c.key, c.modifiers);
      closed = WaitUntilClosed();
    });
    ASSERT_TRUE(ready_);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(profile_->Name(), c.name);
    EXPECT_EQ(StoredName(), c.name);
    wxWeakRef<wxWindow> gone(dialog_);
    dialog_->Destroy();
    PumpUntil([&] { return !gone; }, 5000);
    dialog_ = nullptr;
  }
}

TEST_F(NameDialogTest, ClickingTheSaveButtonSavesTheNameExactlyAsTyped) {
  MakeDialog("Old Name");
  const std::string name = "  Иван \"Петров\" = #1; [x] \\ ";
  bool closed = false;
  const int result = RunModal([&] {
    dialog_->NameField()->ChangeValue(wxString::FromUTF8(name));
    PointAt(dialog_->SaveButton());
    ASSERT_TRUE(PumpUntil([&] { return dialog_->SaveButton()->IsHot(); }, 5000));
    wxUIActionSimulator sim;
    sim.MouseClick();
    closed = WaitUntilClosed();
  });
  ASSERT_TRUE(ready_);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(profile_->Name(), name);
  EXPECT_EQ(StoredName(), name);
}

TEST_F(NameDialogTest, EscapeNeitherSavesNorCloses) {
  MakeDialog("Old Name");
  bool stillOpen = false;
  RunModal([&] {
    PressInField("Changed", WXK_ESCAPE);
    wxUIActionSimulator sim;
    // A key sent after it arrives after it: once the field shows it, the
    // Escape has been handled.
    sim.Char('x');
    ASSERT_TRUE(PumpUntil([&] { return dialog_->NameField()->GetValue() == "Changedx"; }, 5000))
        << "the keys did not reach the dialog";
    stillOpen = dialog_->IsModal();
  });
  ASSERT_TRUE(ready_);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(profile_->Name(), "Old Name");
  EXPECT_EQ(StoredName(), "Old Name");
}

TEST_F(NameDialogTest, AFailedSaveShowsTheErrorAndKeepsTheDialogOpen) {
  // A folder that cannot be created, whoever runs the test.
  MakeDialog("Old Name");
  SaveInto("/proc/self/Quillbay");
  bool stillOpen = false;
  wxString fieldAfter;
  const int result = RunModal([&] {
    PressInField("New Name", WXK_RETURN);
    wxUIActionSimulator sim;
    ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 5000)) << "no error box";
    // A key after the Return: once it arrived, everything the Return did
    // has been done.
    sim.Char('x');
    ASSERT_TRUE(PumpUntil([&] { return dialog_->NameField()->GetValue() == "New Namex"; }, 5000));
    dialog_->NameField()->ChangeValue("New Name");
    stillOpen = dialog_->IsModal() && dialog_->IsShown();
    fieldAfter = dialog_->NameField()->GetValue();
  });
  ASSERT_TRUE(ready_);
  EXPECT_EQ(result, kLeftOpen);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes_[0].caption, std::string(":: Quillbay ") + kProductVersion);
  EXPECT_EQ(boxes_[0].text, "Failed to create key Name.");
  EXPECT_EQ(profile_->Name(), "Old Name");
  EXPECT_EQ(fieldAfter, "New Name") << "the typed name should stay for another try";
}

TEST_F(NameDialogTest, ShowingAgainShowsTheNameSavedLast) {
  MakeDialog("Old Name");
  RunModal([&] {
    dialog_->NameField()->ChangeValue("Second");
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    WaitUntilClosed();
  });
  ASSERT_TRUE(ready_);
  ASSERT_EQ(profile_->Name(), "Second");

  wxString shown;
  RunModal([&] { shown = dialog_->NameField()->GetValue(); });
  ASSERT_TRUE(ready_);
  EXPECT_EQ(shown, "Second");
}

// A frame holding a white panel with a field and a flat button on it.
class FlatButtonTest : public ::testing::Test {
 protected:
  static constexpr int kButtonId = 4321;

  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "flat button", wxPoint(40, 40), wxSize(300, 200));
    panel_ = new wxPanel(frame_, wxID_ANY);
    panel_->SetBackgroundColour(*wxWHITE);
    field_ = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 24));
    button_ = new FlatButton(panel_, kButtonId, "Go", wxNullBitmap, wxPoint(10, 60), wxSize(80, 26),
                             "go");
    button_->SetForegroundColour(wxColour(0x1D, 0x61, 0x89));
    frame_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
      clicks_.push_back(event.GetId());
      sender_ = event.GetEventObject();
    });
  }

  void TearDown() override {
    wxWeakRef<wxWindow> gone(frame_);
    frame_->Destroy();
    PumpUntil([&] { return !gone; }, 5000);
  }

  // Shows the frame and gives the field the keyboard focus.
  void ShowWithFocusInField() {
    frame_->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame_->IsShownOnScreen(); }));
    PointAt(field_);
    field_->SetFocus();
    ASSERT_TRUE(PumpUntil(
        [&] { return wxWindow::FindFocus() == field_ && ToplevelIsActive(frame_); }, 5000));
  }

  // The frame shown with the focus in the field, and the mouse button held
  // down over the flat button.
  void PressOnTheButton() {
    ASSERT_NO_FATAL_FAILURE(ShowWithFocusInField());
    PointAt(button_);
    ASSERT_TRUE(PumpUntil([&] { return button_->IsHot(); }, 5000));
    wxUIActionSimulator().MouseDown();
    ASSERT_TRUE(PumpUntil([&] { return button_->IsDown(); }, 5000));
  }

  wxBitmap Rendered() {
    wxBitmap bitmap(button_->GetClientSize(), 24);
    wxMemoryDC dc(bitmap);
    button_->Render(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
  }

  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
  wxTextCtrl* field_ = nullptr;
  FlatButton* button_ = nullptr;
  std::vector<int> clicks_;
  wxObject* sender_ = nullptr;
};

TEST_F(FlatButtonTest, AClickSendsTheButtonEventAndLeavesTheFocusWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(PressOnTheButton());
  wxUIActionSimulator sim;
  EXPECT_TRUE(clicks_.empty()) << "pressing alone is no click";
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return !clicks_.empty(); }, 5000));
  EXPECT_EQ(clicks_, std::vector<int>{kButtonId});
  EXPECT_EQ(sender_, button_);
  EXPECT_FALSE(button_->IsDown());
  EXPECT_EQ(wxWindow::FindFocus(), field_);
  EXPECT_FALSE(button_->AcceptsFocus());
  EXPECT_FALSE(button_->AcceptsFocusFromKeyboard());
}

TEST_F(FlatButtonTest, ReleasingOutsideTheButtonIsNoClick) {
  ASSERT_NO_FATAL_FAILURE(PressOnTheButton());
  wxUIActionSimulator sim;
  sim.MouseMove(button_->GetScreenRect().GetBottomRight() + wxPoint(30, 30));
  ASSERT_TRUE(PumpUntil([&] { return !button_->IsHot(); }, 5000));
  EXPECT_FALSE(button_->IsDown()) << "outside, the button looks released";
  ASSERT_TRUE(button_->HasCapture()) << "the press holds the pointer until its release";
  sim.MouseUp();
  // The release was handled once the button lets the pointer go; a click
  // would have been sent by then, in the same handler.
  ASSERT_TRUE(PumpUntil([&] { return !button_->HasCapture(); }, 5000));
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(FlatButtonTest, NoEdgeUntilThePointerIsOverItThenRaisedThenSunken) {
  ShowWithFocusInField();
  const wxSize size = button_->GetClientSize();
  const wxPoint bottomRight(size.x - 1, size.y - 1);
  ASSERT_FALSE(button_->IsHot());
  wxBitmap idle = Rendered();
  EXPECT_EQ(PixelAt(idle, 0, 0), *wxWHITE);
  EXPECT_EQ(PixelAt(idle, bottomRight.x, bottomRight.y), *wxWHITE);
  EXPECT_EQ(PixelAt(idle, bottomRight.x, 3), *wxWHITE);

  PointAt(button_);
  ASSERT_TRUE(PumpUntil([&] { return button_->IsHot(); }, 5000));
  wxBitmap raised = Rendered();
  const wxColour shadow = PixelAt(raised, bottomRight.x, bottomRight.y);
  EXPECT_NE(shadow, *wxWHITE) << "no edge under the pointer";
  EXPECT_EQ(PixelAt(raised, bottomRight.x, 3), shadow);
  EXPECT_EQ(PixelAt(raised, 3, bottomRight.y), shadow);

  wxUIActionSimulator sim;
  sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return button_->IsDown(); }, 5000));
  wxBitmap sunken = Rendered();
  EXPECT_EQ(PixelAt(sunken, 0, 3), shadow) << "pressed, the shadow moves to the top left";
  EXPECT_EQ(PixelAt(sunken, 3, 0), shadow);
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return !clicks_.empty(); }, 5000));

  sim.MouseMove(frame_->GetScreenRect().GetTopLeft() + wxPoint(250, 30));
  ASSERT_TRUE(PumpUntil([&] { return !button_->IsHot(); }, 5000));
  EXPECT_EQ(PixelAt(Rendered(), bottomRight.x, bottomRight.y), *wxWHITE);
}

TEST_F(FlatButtonTest, PaintsTheParentsBackgroundBehindItsCaption) {
  EXPECT_EQ(button_->GetBackgroundColour(), *wxWHITE);
  const wxColour column(0xC0, 0xDF, 0xF1);
  panel_->SetBackgroundColour(column);
  EXPECT_EQ(button_->GetBackgroundColour(), column);
  // Even a colour of its own does not cover what lies behind the button.
  button_->SetOwnBackgroundColour(*wxRED);
  wxBitmap bitmap = Rendered();
  EXPECT_EQ(PixelAt(bitmap, 0, 0), column);
  EXPECT_EQ(PixelAt(bitmap, 40, 1), column);
  EXPECT_EQ(PixelAt(bitmap, 79, 25), column);

  // The caption is drawn in the foreground colour, in the middle.
  const wxImage image = bitmap.ConvertToImage();
  int left = image.GetWidth();
  int right = -1;
  int top = image.GetHeight();
  int bottom = -1;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
      if (pixel == column) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no caption drawn";
  EXPECT_NEAR((left + right) / 2.0, 39.5, 2.5);
  EXPECT_NEAR((top + bottom) / 2.0, 12.5, 3.0);
  bool foreground = false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      foreground = foreground || wxColour(image.GetRed(x, y), image.GetGreen(x, y),
                                          image.GetBlue(x, y)) == wxColour(0x1D, 0x61, 0x89);
    }
  }
  EXPECT_TRUE(foreground) << "caption not in the foreground colour";
}

TEST_F(FlatButtonTest, ShowsABitmapCentredAndNoCaption) {
  wxImage logo(10, 6);
  logo.SetRGB(wxRect(0, 0, 10, 6), 0xFF, 0x00, 0x00);
  button_->SetBitmap(wxBitmap(logo));
  button_->SetSize(30, 20);
  wxBitmap bitmap = Rendered();
  const wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inLogo = x >= 10 && x < 20 && y >= 7 && y < 13;
      const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
      ASSERT_EQ(pixel, inLogo ? *wxRED : *wxWHITE) << "at " << x << "," << y;
    }
  }
}

TEST_F(FlatButtonTest, OnScreenTheButtonShowsTheColumnBehindIt) {
  const wxColour column(0x68, 0xB3, 0xDF);
  panel_->SetBackgroundColour(column);
  frame_->Show();
  ASSERT_TRUE(PumpUntil([&] { return button_->IsShownOnScreen(); }));
  // Away from the button, so that it shows no edge.
  wxUIActionSimulator().MouseMove(frame_->GetScreenRect().GetTopLeft() + wxPoint(250, 150));
  const wxRect onScreen = button_->GetScreenRect();
  auto corner = [&] {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, onScreen.x + 1, onScreen.y + 1, 1, 1);
    if (pixels == nullptr) return wxColour();
    const guchar* p = gdk_pixbuf_get_pixels(pixels);
    const wxColour colour(p[0], p[1], p[2]);
    g_object_unref(pixels);
    return colour;
  };
  PumpUntil([&] { return corner() == column; }, 3000);
  EXPECT_EQ(corner(), column);
}

}  // namespace
}  // namespace quillbay::test
