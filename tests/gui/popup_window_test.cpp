// A page's own new window (a form with target "_blank") in the real window:
// owned by the main window, held to the main view's navigation rules, and
// gone when the main window closes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "support/main_window_fixture.h"

namespace quillbay::test {
namespace {

class PopupWindowTest : public MainWindowFixture {
 protected:
  // Clicks an element of the main view's page with the simulated mouse: the
  // engine opens new windows for a person's click only.
  void ClickElement(const std::string& id) {
    const std::string at = RunScript(window_->Browser(),
                                     "const e = document.getElementById(request);"
                                     "const r = e.getClientRects()[0];"
                                     "return Math.round(r.left + r.width / 2) + ',' +"
                                     " Math.round(r.top + r.height / 2);",
                                     id);
    const auto comma = at.find(',');
    const wxPoint point(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1)));
    wxUIActionSimulator sim;
    sim.MouseMove(window_->Browser().Control()->ClientToScreen(point));
    PumpFor(50);
    sim.MouseClick();
  }

  static void Go(WebKitWebView* view, const char* address) {
    const std::string script = std::string("location.href = ") + "'" + address + "';";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
};

TEST_F(PopupWindowTest, APagesWindowFollowsTheRulesAndGoesWithTheMainWindow) {
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  WebKitWebView* popup = nullptr;
  window_->Browser().SetPopupObserver([&](WebKitWebView* view) { popup = view; });
  window_->Browser().Navigate("http://pages.test/popup");
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri() == "http://pages.test/popup" &&
           !window_->Browser().IsLoading();
  }));
  ClickElement("go");
  ASSERT_TRUE(PumpUntil([&] {
    return popup && gtk_widget_get_visible(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
  })) << "no window of the program opened";
  GtkWidget* popupWindow = gtk_widget_get_toplevel(GTK_WIDGET(popup));
  g_object_add_weak_pointer(G_OBJECT(popupWindow), reinterpret_cast<gpointer*>(&popupWindow));
  // Owned by the main window.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(popupWindow)),
            GTK_WINDOW(window_->GetHandle()));
  EXPECT_EQ(window_->Browser().PopupCount(), 1u);
  ASSERT_TRUE(PumpUntil(
      [&] { return sites_->Control("/_control/requests").find("\"POST\"") != std::string::npos; }));

  // A file address is refused there as in the main view; a web address
  // asked for after it loads, so the refusal came first.
  std::vector<std::string> shown;
  const auto record = +[](WebKitWebView* view, GParamSpec*, gpointer list) {
    const char* uri = webkit_web_view_get_uri(view);
    static_cast<std::vector<std::string>*>(list)->push_back(uri ? uri : "");
  };
  const gulong watch = g_signal_connect(popup, "notify::uri", G_CALLBACK(record), &shown);
  Go(popup, "file:///etc/hostname");
  Go(popup, "http://pages.test/plain");
  ASSERT_TRUE(PumpUntil([&] {
    const char* uri = webkit_web_view_get_uri(popup);
    return uri && std::string(uri) == "http://pages.test/plain";
  }));
  g_signal_handler_disconnect(popup, watch);
  for (const std::string& uri : shown) EXPECT_EQ(uri.rfind("file:", 0), std::string::npos) << uri;

  // Closing the main window takes it along.
  window_->Close(true);
  window_ = nullptr;
  EXPECT_TRUE(PumpUntil([&] { return popupWindow == nullptr; })) << "the popup outlived the window";
}

}  // namespace
}  // namespace quillbay::test
