// The service column as people use it, in the real window: the wheel over
// the logo buttons, hidden services taking no place, and the blogger's own
// order from the "сервисы" dialog, followed by the next-service key and the
// Alt keys and kept over a restart.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"
#include "window/services_dialog_ui.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace quillbay::test {
namespace {

using Ids = std::vector<std::string>;

constexpr int kStep = 32;  // from one button's top to the next one's
constexpr int kTop = 8;    // the first button's top

// A real wheel, through the X server: `notches` towards the user (down the
// column) when positive, away from them when negative.
void TurnWheel(int notches) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const unsigned int button = notches > 0 ? 5 : 4;
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
  XFlush(display);
}

// A touchpad's smooth scrolling over `window`: `delta` of a notch, down when
// positive, as GDK delivers it.
void SmoothScroll(wxWindow* window, double delta) {
  GdkWindow* target = window->GTKGetDrawingWindow();
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(target));
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 10;
  event->scroll.y = 10;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_y = delta;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

class ServiceColumnTest : public MainWindowFixture {
 protected:
  // Every service hidden but `shown`.
  void ShowOnly(const Ids& shown) {
    Ids hidden;
    for (const auto& service : BookmarkServices()) hidden.emplace_back(service.id);
    for (const auto& service : LoadServiceCatalogues("").services) hidden.push_back(service.id);
    std::erase_if(hidden, [&](const std::string& id) {
      return std::find(shown.begin(), shown.end(), id) != shown.end();
    });
    ASSERT_TRUE(serviceChoices_->Save({hidden, ""}));
  }

  void StartWithName() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  ScrollingColumn* Column() { return window_->Controls().serviceColumn; }

  int ViewStart() {
    int x = 0, y = 0;
    Column()->GetViewStart(&x, &y);
    return y;
  }

  // The buttons of the shown services, top to bottom.
  std::vector<FlatButton*> ShownButtons() {
    std::vector<FlatButton*> buttons;
    for (const std::string& id : window_->Lineup().ShownIds())
      buttons.push_back(window_->ServiceButton(id));
    return buttons;
  }

  std::vector<int> Tops(const std::vector<FlatButton*>& buttons) {
    std::vector<int> tops;
    for (FlatButton* button : buttons) tops.push_back(button->GetPosition().y);
    return tops;
  }

  // The shown buttons one under another from the top place, the column
  // scrolled by `scrolled` pixels.
  void ExpectPacked(int scrolled) {
    const auto buttons = ShownButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      SCOPED_TRACE(buttons[i]->GetName().utf8_string());
      EXPECT_TRUE(buttons[i]->IsShown());
      EXPECT_EQ(buttons[i]->GetPosition(),
                wxPoint(4, kTop + kStep * static_cast<int>(i) - scrolled));
    }
  }

  void MovePointer(const wxPoint& at) {
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    PumpFor(30);
  }

  // Under Xvfb without a window manager the keyboard goes to the window
  // under the pointer, once its top window has been raised (the dialog
  // took the keyboard when it showed).
  void PressKey(int key, int modifiers, wxWindow* focus) {
    wxGetTopLevelParent(focus)->Raise();
    const wxRect r = focus->GetScreenRect();
    MovePointer(wxPoint(r.x + std::min(r.width / 2, 40), r.y + r.height / 2));
    focus->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == focus; }, 1000);
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    PumpFor(50);
  }

  void WaitForService(const char* id) {
    const std::string page = FindService(id)->AddPageAddress();
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Browser().CurrentUri().rfind(page, 0) == 0 && !window_->Browser().IsLoading();
    })) << id
        << " not opened; still on " << window_->Browser().CurrentUri();
  }

  ServicesDialog* OpenDialog() {
    ClickInColumn(window_->Controls().servicesButton);
    ServicesDialog* dialog = window_->ServicesDialogWindow();
    EXPECT_TRUE(dialog && PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    return dialog;
  }

  void SelectRow(ServicesDialog* dialog, const std::string& id) {
    dialog->CheckBox(id)->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return dialog->SelectedId() == id; }));
  }

  int TopOf(const char* id) { return window_->ServiceButton(id)->GetPosition().y; }
};

TEST_F(ServiceColumnTest, TheWheelOverALogoScrollsTheColumnAndTheButtonsStillWork) {
  StartWithName();
  const auto buttons = ShownButtons();
  const int height = Column()->GetClientSize().y;
  // The first button that does not fit the column whole.
  const auto below = std::find_if(buttons.begin(), buttons.end(), [&](FlatButton* b) {
    return b->GetRect().GetBottom() >= height;
  });
  ASSERT_NE(below, buttons.end()) << "every button fits a column " << height << " high";
  const auto hidden = static_cast<int>(below - buttons.begin());
  const std::vector<int> before = Tops(buttons);
  ASSERT_EQ(before[0], kTop);

  // The pointer over the first logo: the button has it.
  const wxRect first = buttons[0]->GetScreenRect();
  const wxPoint pointer(first.x + 20, first.y + first.height / 2);
  MovePointer(pointer);
  ASSERT_TRUE(PumpUntil([&] { return buttons[0]->IsHot(); }));

  // A notch brings the next button in: every button one step up.
  TurnWheel(1);
  ASSERT_TRUE(PumpUntil([&] { return buttons[0]->GetPosition().y == kTop - kStep; }));
  std::vector<int> after = before;
  for (int& top : after) top -= kStep;
  EXPECT_EQ(Tops(buttons), after);
  int notches = 1;
  while (buttons[hidden]->GetRect().GetBottom() >= height && notches < 10) {
    TurnWheel(1);
    ++notches;
    ASSERT_TRUE(PumpUntil([&] { return buttons[0]->GetPosition().y == kTop - notches * kStep; }));
  }
  EXPECT_EQ(buttons[hidden]->GetPosition().y, kTop + kStep * (hidden - notches));
  EXPECT_GE(buttons[hidden]->GetPosition().y, 0);
  EXPECT_LT(buttons[hidden]->GetRect().GetBottom(), height);

  // The button now under the pointer takes the hover and the click.
  FlatButton* under = buttons[notches];
  ASSERT_TRUE(under->GetScreenRect().Contains(pointer)) << under->GetName();
  MovePointer(pointer + wxPoint(1, 0));
  EXPECT_TRUE(PumpUntil([&] { return under->IsHot(); }));
  EXPECT_FALSE(buttons[0]->IsHot());
  EXPECT_FALSE(under->GetToolTipText().empty());
  wxUIActionSimulator sim;
  sim.MouseClick();
  WaitForService(under->GetName().utf8_string().c_str());

  // And back up to the top, where every button has its place again.
  TurnWheel(-(notches + 2));
  ASSERT_TRUE(PumpUntil([&] { return ViewStart() == 0; }));
  EXPECT_EQ(Tops(buttons), before);
}

TEST_F(ServiceColumnTest, ATouchpadScrollsInFractionsOfANotch) {
  StartWithName();
  FlatButton* memori = window_->ServiceButton("memori");
  // Ten tenths of a notch down over a button: one step, not two (the
  // column does not take the button's turn a second time).
  for (int i = 0; i < 10; ++i) SmoothScroll(memori, 0.1);
  ASSERT_TRUE(PumpUntil([&] { return memori->GetPosition().y == kTop - kStep; }));
  PumpFor(100);
  EXPECT_EQ(memori->GetPosition().y, kTop - kStep);
  // Half a notch back up over the column itself.
  for (int i = 0; i < 5; ++i) SmoothScroll(Column(), -0.1);
  ASSERT_TRUE(PumpUntil([&] { return memori->GetPosition().y == kTop - kStep / 2; }));
}

TEST_F(ServiceColumnTest, HiddenServicesTakeNoPlaceAndTheScrollPositionStays) {
  Ids later;
  for (const auto& service : LoadServiceCatalogues("").services) later.push_back(service.id);
  ShowOnly(later);
  StartWithName();
  ASSERT_EQ(ViewStart(), 0);
  ASSERT_EQ(window_->Lineup().ShownIds().front(), "vk");
  // The first shown service at the column's top place, the rest under it.
  EXPECT_EQ(window_->ServiceButton("vk")->GetPosition(), wxPoint(4, kTop));
  ExpectPacked(0);
  EXPECT_FALSE(window_->ServiceButton("memori")->IsShown());
  EXPECT_EQ(window_->Controls().servicesButton->GetPosition().y,
            kTop + kStep * static_cast<int>(later.size()) + 4);

  // All shown again: the thirteen at their stored places, then the rest.
  for (const auto& service : BookmarkServices())
    window_->SetServiceShown(std::string(service.id), true);
  for (std::size_t k = 0; k < kServiceCount; ++k)
    EXPECT_EQ(window_->ServiceButton(k)->GetPosition(),
              wxPoint(4, kTop + kStep * static_cast<int>(k)));
  ExpectPacked(0);

  // Scrolled, the column stays where it is while services come and go.
  Column()->Scroll(-1, 10);
  PumpFor(30);
  const int scrolled = ViewStart() * kStep / 4;
  ASSERT_GT(scrolled, 0);
  window_->SetServiceShown("memori", false);
  EXPECT_EQ(ViewStart() * kStep / 4, scrolled);
  EXPECT_EQ(TopOf("moemesto"), kTop - scrolled);
  ExpectPacked(scrolled);
  window_->SetServiceShown("memori", true);
  EXPECT_EQ(ViewStart() * kStep / 4, scrolled);
  EXPECT_EQ(TopOf("memori"), kTop - scrolled);
  ExpectPacked(scrolled);
}

TEST_F(ServiceColumnTest, TheBloggersOrderMovesButtonsAndTheKeysAndOutlivesARestart) {
  ShowOnly({"toodoo", "myscoop"});
  StartWithName();
  SetTexts("http://blog.example/2008/05/post.html", "Заголовок", "Описание", "блог");
  ASSERT_EQ(TopOf("toodoo"), kTop);
  ASSERT_EQ(TopOf("myscoop"), kTop + kStep);

  ServicesDialog* dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->UpButton()->GetLabel().utf8_string(), "выше");
  EXPECT_EQ(dialog->DownButton()->GetLabel().utf8_string(), "ниже");
  EXPECT_EQ(dialog->DefaultOrderButton()->GetLabel().utf8_string(), "по умолчанию");
  SelectRow(dialog, "myscoop");
  Click(dialog->UpButton());
  ASSERT_TRUE(PumpUntil([&] { return TopOf("myscoop") == kTop; }));
  EXPECT_EQ(TopOf("toodoo"), kTop + kStep);
  EXPECT_TRUE(dialog->CheckBox("myscoop")->GetValue());
  const Ids moved = {"memori", "moemesto", "myscoop", "toodoo", "ruspace"};
  const Ids rows = dialog->RowIds();
  EXPECT_EQ(Ids(rows.begin(), rows.begin() + 5), moved);
  const Ids kept = serviceChoices_->Load().choices.order;
  ASSERT_GE(kept.size(), 5u);
  EXPECT_EQ(Ids(kept.begin(), kept.begin() + 5), moved);

  // Alt+Down and Alt+Up on the selected row.
  PressKey(WXK_DOWN, wxMOD_ALT, dialog->CheckBox("myscoop"));
  ASSERT_TRUE(PumpUntil([&] { return TopOf("toodoo") == kTop; }));
  EXPECT_EQ(TopOf("myscoop"), kTop + kStep);
  PressKey(WXK_UP, wxMOD_ALT, dialog->CheckBox("myscoop"));
  ASSERT_TRUE(PumpUntil([&] { return TopOf("myscoop") == kTop; }));
  dialog->Hide();

  // The Alt keys go with their services: Alt+3 is toodoo's, wherever it is.
  PressKey('3', wxMOD_ALT, window_->Controls().titleField);
  WaitForService("toodoo");
  // The next-service key goes down the column as it is now.
  PressKey(WXK_F3, wxMOD_NONE, window_->Controls().titleField);
  WaitForService("myscoop");
  ASSERT_TRUE(PumpUntil([&] { return window_->ServiceButton("myscoop")->IsTicked(); }));
  EXPECT_FALSE(window_->ServiceButton("toodoo")->IsTicked());

  window_->Close(true);
  window_ = nullptr;
  PumpFor(50);
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_EQ(TopOf("myscoop"), kTop);
  EXPECT_EQ(TopOf("toodoo"), kTop + kStep);
  // A new round: the key begins at the top of the blogger's order.
  window_->Controls().urlField->SetValue("http://blog.example/another.html");
  ASSERT_FALSE(window_->ServiceButton("myscoop")->IsTicked());
  PressKey(WXK_F3, wxMOD_NONE, window_->Controls().titleField);
  WaitForService("myscoop");

  // "по умолчанию": the catalogue's order again, and nothing kept.
  dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  Click(dialog->DefaultOrderButton());
  ASSERT_TRUE(PumpUntil([&] { return TopOf("toodoo") == kTop; }));
  EXPECT_EQ(TopOf("myscoop"), kTop + kStep);
  EXPECT_EQ(dialog->RowIds().at(2), "toodoo");
  EXPECT_TRUE(serviceChoices_->Load().choices.order.empty());
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
