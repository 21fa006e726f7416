// A preview opens beside the main window, clear of the four fields, and
// where the user left it once it has been moved.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/textctrl.h>

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "posting/post_preview_ui.h"
#include "support/account_store.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

class PreviewPlaceTest : public MainWindowFixture {
 protected:
  void StartWithAccount() {
    ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.example.com", "https://pds.example"}));
    StoreName("Анна");
    Start();
    TypePost();
  }

  void TypePost() {
    // A post as a blogger writes one: the preview as tall as it gets with a
    // card and its picture line.
    SetTexts("http://blog.example/2024/post", "Заголовок записи в блоге",
             "Описание записи в две строки, чтобы строка карточки в окне была длинной и "
             "переносилась на вторую строку",
             "путешествия, кот");
  }

  PostPreview* Preview() const { return window_->Network<BlueskyPublishing>().Preview(); }

  // Where the X server has the preview: the window system's own answer, not
  // what the toolkit asked for.
  wxPoint PreviewOrigin() const {
    gint x = 0, y = 0;
    if (GdkWindow* window = gtk_widget_get_window(Preview()->GetHandle()))
      gdk_window_get_root_origin(window, &x, &y);
    return {x, y};
  }

  // Opens the preview with the Bluesky button; its rectangle on the screen
  // once it is there.
  wxRect OpenPreview() {
    ClickInColumn(window_->ServiceButton("bluesky"));
    EXPECT_TRUE(PumpUntil([&] { return Preview() && Preview()->IsShownOnScreen(); }));
    if (!Preview()) return {};
    const wxSize size = Preview()->GetSize();
    wxRect shown;
    // Mapped at its place: the server's origin stops moving.
    EXPECT_TRUE(PumpUntil([&] {
      const wxRect now(PreviewOrigin(), size);
      const bool settled = now == shown && now.GetPosition() == Preview()->GetPosition();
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

TEST_F(PreviewPlaceTest, ThePreviewOpensClearOfTheFieldsAndWhereItWasLeftWhenMadeAnew) {
  StartWithAccount();
  const wxRect url = window_->Controls().urlField->GetScreenRect();
  const wxRect fields = window_->FieldsScreenRect();
  ASSERT_TRUE(fields.Contains(url));
  const wxRect first = OpenPreview();
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_FALSE(first.Intersects(url))
      << first.x << "," << first.y << " " << first.width << "x" << first.height
      << " over the address at " << url.x << "," << url.y;
  EXPECT_FALSE(first.Intersects(fields));

  // Moved by the user and closed with "Закрыть"; then the window made anew
  // (a restart) opens it there.
  const wxPoint left(31, 47);
  Preview()->Move(left);
  ASSERT_TRUE(PumpUntil([&] { return PreviewOrigin() == left; })) << "the move arrived";
  Preview()->Hide();
  ASSERT_NO_FATAL_FAILURE(MakeWindowAnew());
  const wxRect again = OpenPreview();
  EXPECT_EQ(again.GetPosition(), left);
  EXPECT_EQ(again.GetSize(), first.GetSize());

  // Left open when the window closes, it is kept where it was too.
  const wxPoint second(64, 72);
  Preview()->Move(second);
  ASSERT_TRUE(PumpUntil([&] { return PreviewOrigin() == second; })) << "the move arrived";
  ASSERT_NO_FATAL_FAILURE(MakeWindowAnew());
  EXPECT_EQ(OpenPreview().GetPosition(), second);
}

TEST_F(PreviewPlaceTest, AResizedPreviewKeepsItsSizeAndAPlaceOffTheScreenComesBackOnIt) {
  const wxSize screen = wxGetDisplaySize();
  ASSERT_TRUE(PreviewPlaceStore(store_->SettingsFile())
                  .Save("BlueskyPreview", {screen.x + 500, screen.y - 40, 700, 760}));
  StartWithAccount();
  const wxRect shown = OpenPreview();
  EXPECT_EQ(shown.GetSize(), wxSize(700, 760));
  EXPECT_EQ(shown.GetRight(), screen.x - 1) << "moved back onto the screen";
  EXPECT_EQ(shown.GetBottom(), screen.y - 1);
}

}  // namespace
}  // namespace quillbay::test
