// Closing the main window while a fill waits for a page that does not
// answer: nothing waits for the page, so the window goes at once, and the
// page's answer, when it comes, finds nobody.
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

TEST_F(CloseDuringFillTest, TheWindowClosesAtOnceWhileAFillWaitsForThePage) {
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
  // The page's own script stops it answering for four seconds, longer than
  // the test waits below for the window to go.
  webkit_web_view_evaluate_javascript(
      window_->Browser().NativeView(),
      "setTimeout(() => { const t = Date.now(); while (Date.now() - t < 4000) {} }, 0);", -1,
      nullptr, nullptr, nullptr, nullptr, nullptr);
  PumpFor(100);
  window_->OnFillClicked();
  // The press returned at once, with the fill waiting for the page.
  ASSERT_TRUE(window_->FillRunning());

  const auto started = std::chrono::steady_clock::now();
  g_idle_add(CloseFromTitleBar, window_);
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 3000));
  window_ = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
  // Closing is no failure to report.
  EXPECT_TRUE(boxes_.empty());
  // The texts were kept by the close.
  EXPECT_EQ(drafts_->Load().draft.url, "http://blog.example/p");
}

}  // namespace
}  // namespace quillbay::test
