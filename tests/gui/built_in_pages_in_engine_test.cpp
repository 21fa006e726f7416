#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "browser/start_page.h"
#include "common/embedded_resources.h"
#include "common/product.h"
#include "services/bookmark_services.h"
#include "support/browser_fixture.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay::test {
namespace {

// The built-in pages and the navigation rules in the real engine.
class BuiltInPagesInEngineTest : public NavigatingBrowserFixture {
 protected:
  BuiltInPagesInEngineTest() {
    // Characters that need care in a page, and a blank in the program's path.
    userName_ = "Анна \"Bee\" <b>&";
    programPath_ = "/home/user/Projects/Pub lic/quillbay";
  }

  // Waits until the page on show has the given heading text somewhere.
  bool WaitForPageWith(const std::string& text) {
    return PumpUntil([&] {
      return !host_->IsLoading() &&
             Eval("return document.body ? document.body.innerText : '';").find(text) !=
                 std::string::npos;
    });
  }
};

TEST_F(BuiltInPagesInEngineTest, StartPageShowsP1WithTheNameAndTheLogo) {
  OpenStartPage(*host_, state_, programPath_);
  // The engine reports navigations only after the request has returned.
  EXPECT_TRUE(reported_.empty());
  EXPECT_FALSE(state_.startPageShown);
  ASSERT_TRUE(WaitForPageWith("Анна \"Bee\" <b>&"));
  EXPECT_TRUE(state_.startPageShown);
  EXPECT_EQ(state_.currentAddress, StartPageAddress(programPath_));
  EXPECT_TRUE(boxes_.empty());
  // The name is text, not markup.
  EXPECT_EQ(Eval("return String(document.querySelectorAll('b').length);"), "0");
  ASSERT_TRUE(PumpUntil([&] {
    return Eval(
               "const i = document.images[0]; return i && i.complete ? String(i.naturalWidth) : "
               "'';") == "275";
  })) << "the logo did not load";
}

// Whether the view shows the start page's logo at the logo's place of the
// page, as the X server has the window's pixels (the engine's and
// gdk-pixbuf's JPEG decoders may differ by a step).
bool ShowsTheLogoInItsPlace(WebKitWebView* webView) {
  const auto bytes = FindEmbeddedResource(kStartPageLogo);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                          nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* logo = gdk_pixbuf_loader_get_pixbuf(loader);
  GtkWidget* view = GTK_WIDGET(webView);
  GtkAllocation at;
  gtk_widget_get_allocation(view, &at);
  const int x = (gtk_widget_get_has_window(view) ? 0 : at.x) + kStartPageLogoX;
  const int y = (gtk_widget_get_has_window(view) ? 0 : at.y) + kStartPageLogoY;
  const int width = gdk_pixbuf_get_width(logo), height = gdk_pixbuf_get_height(logo);
  GdkPixbuf* shown = gdk_pixbuf_get_from_window(gtk_widget_get_window(view), x, y, width, height);
  long long sum = 0;
  if (shown) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        for (int c = 0; c < 3; ++c)
          sum +=
              std::abs(gdk_pixbuf_get_pixels(shown)[row * gdk_pixbuf_get_rowstride(shown) +
                                                    column * gdk_pixbuf_get_n_channels(shown) + c] -
                       gdk_pixbuf_get_pixels(logo)[row * gdk_pixbuf_get_rowstride(logo) +
                                                   column * gdk_pixbuf_get_n_channels(logo) + c]);
    g_object_unref(shown);
  }
  g_object_unref(loader);
  return shown && static_cast<double>(sum) / (width * height * 3) <= 6.0;
}

TEST_F(BuiltInPagesInEngineTest, TheWindowPaintsTheStartPageLogoInItsPlaceUntilThePageIsDrawn) {
  WebKitWebView* view = host_->NativeView();
  ASSERT_FALSE(ShowsTheLogoInItsPlace(view)) << "the empty page shows the logo already";
  host_->PaintPictureUntilNextPage(*FindEmbeddedResource(kStartPageLogo), kStartPageLogoX,
                                   kStartPageLogoY);
  // Over the empty page, before the engine has drawn any of the start page.
  EXPECT_TRUE(PumpUntil([&] { return ShowsTheLogoInItsPlace(view); }));
  OpenStartPage(*host_, state_, programPath_);
  ASSERT_TRUE(WaitForPageWith("Анна"));
  // The page's own logo is at the same place...
  EXPECT_TRUE(PumpUntil([&] { return ShowsTheLogoInItsPlace(view); }));
  // ...and the window's has gone: with the page's hidden, none is left.
  Eval("document.images[0].style.visibility = 'hidden'; return '';");
  EXPECT_TRUE(PumpUntil([&] { return !ShowsTheLogoInItsPlace(view); }))
      << "the window's picture stays over the page";
}

TEST_F(BuiltInPagesInEngineTest, LinksBetweenPagesStayInsideTheProgram) {
  OpenStartPage(*host_, state_, programPath_);
  ASSERT_TRUE(WaitForPageWith("Анна"));
  const std::string p1Text = Eval("return document.body.innerText;");
  sites_->Control("/_control/reset");
  ClickSelector("a[href='P2']");
  ASSERT_TRUE(PumpUntil([&] { return state_.currentAddress == "about:blankP2"; }))
      << ::testing::PrintToString(reported_);
  ASSERT_TRUE(PumpUntil([&] {
    const auto text = Eval("return document.body ? document.body.innerText : '';");
    return !host_->IsLoading() && !text.empty() && text != p1Text;
  }));
  EXPECT_EQ(Eval("return document.querySelector(\"a[href='P4']\") ? 'yes' : 'no';"), "yes");
  EXPECT_EQ(sites_->Control("/_control/requests"), "[]") << "a built-in link went to the network";
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BuiltInPagesInEngineTest, ALabelShowsAPageWithoutChangingTheServiceAddress) {
  LoadAndWait(FindService("memori")->AddPageAddress());
  EXPECT_EQ(state_.currentAddress, "http://memori.ru/link/");
  const int before = host_->FinishedLoads();
  pages_->ShowBuiltInPage("P4");
  ASSERT_TRUE(PumpUntil([&] { return host_->FinishedLoads() > before && !host_->IsLoading(); }));
  EXPECT_EQ(Eval("return document.forms[0].getAttribute('action');"),
            "http://quillbay.ru/contact_quillbay.php");
  EXPECT_EQ(state_.currentAddress, "http://memori.ru/link/");
  EXPECT_TRUE(MatchesService(*FindService("memori"), state_.currentAddress));
}

TEST_F(BuiltInPagesInEngineTest, AnAddressThatNamesNoPageEndsInTheErrorBox) {
  state_.startPageShown = true;
  WriteAndWait("<p id='keep'>kept</p>");
  host_->Navigate("ftp://files.example/x");
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); })) << ::testing::PrintToString(reported_);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes_[0].caption, std::string(":: Quillbay ") + kProductVersion);
  EXPECT_EQ(boxes_[0].text, "Resource ftp://files.example/x not found.");
  EXPECT_EQ(state_.currentAddress, "ftp://files.example/x");
  PumpFor(200);
  EXPECT_EQ(Eval("return document.getElementById('keep') ? 'kept' : 'gone';"), "kept");
}

TEST_F(BuiltInPagesInEngineTest, SubscriptionFormOpensItsOwnWindowKeepingThePostBody) {
  WebKitWebView* popup = nullptr;
  host_->SetPopupObserver([&](WebKitWebView* view) { popup = view; });
  pages_->ShowBuiltInPage("P5");
  ASSERT_TRUE(WaitForPageWith("e-mail"));
  EXPECT_EQ(Eval("return document.forms['SR_form'].field_name_first.value;"), userName_);
  Eval("document.forms['SR_form'].field_email.value = 'anna@example.org';");
  sites_->Control("/_control/reset");
  ClickSelector("input[name='SR_submitButton']");
  ASSERT_TRUE(PumpUntil([&] {
    return sites_->Control("/_control/requests").find("\"POST\"") != std::string::npos;
  })) << "no subscription request";
  ASSERT_NE(popup, nullptr) << "the form did not open in a window of the program";
  const std::string requests = sites_->Control("/_control/requests");
  EXPECT_NE(requests.find("smartresponder.ru"), std::string::npos) << requests;
  EXPECT_NE(requests.find("/subscribe.html"), std::string::npos) << requests;
  EXPECT_NE(requests.find("field_email=anna%40example.org"), std::string::npos) << requests;
  EXPECT_NE(requests.find("did%5B%5D=418207"), std::string::npos) << requests;
  // The program's own page stays where it was.
  EXPECT_NE(Eval("return document.body.innerText;").find("e-mail"), std::string::npos);
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
}

}  // namespace
}  // namespace quillbay::test
