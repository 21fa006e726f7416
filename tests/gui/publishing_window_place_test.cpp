// The publishing window opens beside the main window, clear of the four
// fields, and where the user left it once it has been moved.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/textctrl.h>

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "posting/publishing_window_ui.h"
#include "support/account_store.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

class PublishingWindowPlaceTest : public MainWindowFixture {
 protected:
  void StartWithAccount() {
    ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.example.com", "https://pds.example"}));
    StoreName("Анна");
    Start();
    TypePost();
  }

  void TypePost() {
    // A post as a blogger writes one: the row as tall as it gets with a
    // card and its picture line.
    SetTexts("http://blog.example/2024/post", "Заголовок записи в блоге",
             "Описание записи в две строки, чтобы строка карточки в окне была длинной и "
             "переносилась на вторую строку",
             "путешествия, кот");
  }

  PublishingWindow* Publishing() const { return window_->Publishing(); }

  // Where the X server has the publishing window: the window system's own answer, not
  // what the toolkit asked for.
  wxPoint WindowOrigin() const {
    gint x = 0, y = 0;
    if (GdkWindow* window = gtk_widget_get_window(Publishing()->GetHandle()))
      gdk_window_get_root_origin(window, &x, &y);
    return {x, y};
  }

  // Opens the publishing window with the Bluesky button; its rectangle on
  // the screen once it is there.
  wxRect OpenWindow() {
    ClickInColumn(window_->ServiceButton("bluesky"));
    EXPECT_TRUE(PumpUntil([&] { return Publishing() && Publishing()->IsShownOnScreen(); }));
    if (!Publishing()) return {};
    const wxSize size = Publishing()->GetSize();
    wxRect shown;
    // Mapped at its place: the server's origin stops moving.
    EXPECT_TRUE(PumpUntil([&] {
      const wxRect now(WindowOrigin(), size);
      const bool settled = now == shown && now.GetPosition() == Publishing()->GetPosition();
      shown = now;
      return settled;
    }));
    return shown;
  }

  void MakeWindowAnew() {
    WatchForDestruction();
    window_->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }));
    window_ = nullptr;
    Start();
    TypePost();
  }
};

TEST_F(PublishingWindowPlaceTest, TheWindowOpensClearOfTheFieldsAndWhereItWasLeftWhenMadeAnew) {
  StartWithAccount();
  const wxRect url = window_->Controls().urlField->GetScreenRect();
  const wxRect fields = window_->FieldsScreenRect();
  ASSERT_TRUE(fields.Contains(url));
  const wxRect first = OpenWindow();
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_FALSE(first.Intersects(url))
      << first.x << "," << first.y << " " << first.width << "x" << first.height
      << " over the address at " << url.x << "," << url.y;
  EXPECT_FALSE(first.Intersects(fields));
  // The screen has room beside the service column: the window leaves it
  // uncovered.
  const wxRect column = window_->Controls().serviceColumn->GetScreenRect();
  ASSERT_GE(wxGetClientDisplayRect().GetRight() - column.GetRight(), first.width);
  EXPECT_FALSE(first.Intersects(column))
      << first.x << "," << first.y << " " << first.width << "x" << first.height
      << " over the column at " << column.x << "," << column.y << " " << column.width << "x"
      << column.height;

  // Moved by the user and closed with "Закрыть"; then the window made anew
  // (a restart) opens it there.
  const wxPoint left(31, 47);
  Publishing()->Move(left);
  ASSERT_TRUE(PumpUntil([&] { return WindowOrigin() == left; })) << "the move arrived";
  Publishing()->Hide();
  ASSERT_NO_FATAL_FAILURE(MakeWindowAnew());
  const wxRect again = OpenWindow();
  EXPECT_EQ(again.GetPosition(), left);
  EXPECT_EQ(again.GetSize(), first.GetSize());

  // Left open when the window closes, it is kept where it was too.
  const wxPoint second(64, 36);
  Publishing()->Move(second);
  ASSERT_TRUE(PumpUntil([&] { return WindowOrigin() == second; })) << "the move arrived";
  ASSERT_NO_FATAL_FAILURE(MakeWindowAnew());
  EXPECT_EQ(OpenWindow().GetPosition(), second);
}

TEST_F(PublishingWindowPlaceTest, AResizedWindowKeepsItsSizeAndAPlaceOffTheScreenComesBackOnIt) {
  const wxSize screen = wxGetDisplaySize();
  ASSERT_TRUE(PreviewPlaceStore(store_->SettingsFile())
                  .Save("PublishingWindow", {screen.x + 500, screen.y - 40, 700, 760}));
  StartWithAccount();
  const wxRect shown = OpenWindow();
  EXPECT_EQ(shown.GetSize(), wxSize(700, 760));
  EXPECT_EQ(shown.GetRight(), screen.x - 1) << "moved back onto the screen";
  EXPECT_EQ(shown.GetBottom(), screen.y - 1);
}

}  // namespace
}  // namespace quillbay::test
