// Closing the main window while a fill waits for a page that does not
// answer: the window must outlive the fill, the fill must stop waiting at
// once, and the window must then go as closed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/textctrl.h>

#include <chrono>

#include "services/service_catalogue.h"
#include "support/main_window_fixture.h"

namespace quillbay::test {
namespace {

class CloseDuringFillTest : public MainWindowFixture {};

gboolean CloseFromTitleBar(gpointer window) {
  // What the title bar's close button sends.
  gtk_window_close(GTK_WINDOW(static_cast<wxWindow*>(window)->GetHandle()));
  return G_SOURCE_REMOVE;
}

TEST_F(CloseDuringFillTest, TheWindowClosesWhenTheFillHasEnded) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  window_->OpenService("memori");
  const std::string page = FindService("memori")->AddPageAddress();
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Navigation().CurrentAddress() == page && !window_->Browser().IsLoading() &&
           window_->Browser().CurrentUri() == page;
  }));
  window_->Controls().urlField->SetValue("http://blog.example/p");

  WatchForDestruction();
  // The page's own script stops it answering for six seconds, longer than
  // the test waits below; the close comes while the fill waits for it.
  webkit_web_view_evaluate_javascript(
      window_->Browser().NativeView(),
      "setTimeout(() => { const t = Date.now(); while (Date.now() - t < 6000) {} }, 0);", -1,
      nullptr, nullptr, nullptr, nullptr, nullptr);
  PumpFor(100);
  g_timeout_add(300, CloseFromTitleBar, window_);

  const auto started = std::chrono::steady_clock::now();
  window_->OnFillClicked();
  const auto waited = std::chrono::steady_clock::now() - started;
  // The fill stopped waiting when the window was closed, long before the
  // page or the script time limit would have ended the wait, and the window
  // was still there for it.
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  EXPECT_FALSE(windowDestroyed_);
  EXPECT_FALSE(window_->FillRunning());
  // The call cut short is no failure to report.
  EXPECT_TRUE(boxes_.empty());

  EXPECT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 3000));
  if (windowDestroyed_) window_ = nullptr;
}

}  // namespace
}  // namespace quillbay::test
