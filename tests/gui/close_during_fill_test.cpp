// Closing the main window while a fill waits for a page that does not
// answer: nothing waits for the page, so the window goes while the page is
// still busy, and the page's answer, when it comes, finds nobody.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/textctrl.h>

#include <nlohmann/json.hpp>

#include "services/bookmark_services.h"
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
  // The page's own script keeps its thread busy until the test lets it go,
  // asking the fixture server again and again (a request the page waits
  // for keeps its thread from everything else): the program's script calls
  // get no answer meanwhile.
  sites_->Control("/_control/hold");
  sites_->Control("/_control/reset");
  webkit_web_view_evaluate_javascript(window_->Browser().NativeView(),
                                      "setTimeout(() => {"
                                      "  const ask = () => {"
                                      "    const r = new XMLHttpRequest();"
                                      "    r.open('GET', '/_spell', false);"
                                      "    r.send();"
                                      "    return r.responseText;"
                                      "  };"
                                      "  while (ask() === 'held') {}"
                                      "}, 0);",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Its first request says the spell has begun.
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& request : nlohmann::json::parse(sites_->Control("/_control/requests")))
      if (request["path"] == "/_spell") return true;
    return false;
  }));
  window_->OnFillClicked();
  // The press returned at once, with the fill waiting for the page.
  ASSERT_TRUE(window_->FillRunning());

  // The window goes while the page is still held: anything that waited for
  // the page's answer would wait here until the test's time limit.
  g_idle_add(CloseFromTitleBar, window_);
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 150000));
  window_ = nullptr;
  sites_->Control("/_control/release");
  // Closing is no failure to report.
  EXPECT_TRUE(boxes_.empty());
  // The texts were kept by the close.
  EXPECT_EQ(drafts_->Load().draft.url, "http://blog.example/p");
}

}  // namespace
}  // namespace quillbay::test
