#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser/built_in_pages.h"
#include "browser/engine_settings_ui.h"
#include "browser/program_fonts_ui.h"
#include "browser/web_context_ui.h"
#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "services/service_catalogue.h"
#include "support/browser_fixture.h"

namespace quillbay::test {
namespace {

// A bare engine view in a top-level window of its own at a fixed place, in
// the program's context (its "res:" scheme and the test's proxy), with the
// settings it is given or the engine's defaults.
class BareView {
 public:
  BareView(int x, WebKitSettings* settings) {
    view_ =
        WEBKIT_WEB_VIEW(settings ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                ProgramWebContext(), "settings", settings, nullptr)
                                 : webkit_web_view_new_with_context(ProgramWebContext()));
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED) ++static_cast<BareView*>(self)->finished_;
                     }),
                     this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    gtk_window_move(GTK_WINDOW(window_), x, 0);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }
  ~BareView() { gtk_widget_destroy(window_); }
  BareView(const BareView&) = delete;
  BareView& operator=(const BareView&) = delete;

  WebKitWebView* View() const { return view_; }

  void Load(const std::string& address) {
    Await([&] { webkit_web_view_load_uri(view_, address.c_str()); });
  }
  void Write(const std::string& html, const std::string& base) {
    Await([&] { webkit_web_view_load_html(view_, html.c_str(), base.c_str()); });
  }

  // Runs a script in the page and gives its result as text.
  std::string Eval(const std::string& script) {
    struct Call {
      bool done = false;
      std::string text;
    };
    // Shared with the callback, which may come after the wait gave up.
    auto call = std::make_shared<Call>();
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Call>> holder(static_cast<std::shared_ptr<Call>*>(data));
          Call& c = **holder;
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value) {
            char* text = jsc_value_to_string(value);
            c.text = text ? text : "";
            g_free(text);
            g_object_unref(value);
          } else {
            c.text = std::string("error: ") + (error ? error->message : "?");
            if (error) g_error_free(error);
          }
          c.done = true;
        },
        new std::shared_ptr<Call>(call));
    EXPECT_TRUE(PumpUntil([&] { return call->done; })) << script;
    return call->text;
  }

  // The window's pixels as the X server shows them.
  GdkPixbuf* Grab() const {
    return gdk_pixbuf_get_from_window(gtk_widget_get_window(window_), 0, 0, kWidth, kHeight);
  }

  static constexpr int kWidth = 600;
  static constexpr int kHeight = 420;

 private:
  template <typename Start>
  void Await(Start start) {
    const int before = finished_;
    start();
    ASSERT_TRUE(
        PumpUntil([&] { return finished_ > before && !webkit_web_view_is_loading(view_); }));
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int finished_ = 0;
};

using Pixbuf = std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)>;

// Drawn with and without the GPU path, the engine smooths the edges of
// rounded boxes, of letters and of the scaled logo a little differently: a
// few hundred pixels differ by a few steps. A changed font, a shifted line
// or a missing picture changes thousands of pixels by far more.
constexpr int kSmoothingStep = 12;
constexpr int kLargestSmoothing = 48;
constexpr long kSmoothedPixels = BareView::kWidth * BareView::kHeight / 200;

Pixbuf Own(GdkPixbuf* p) { return Pixbuf(p, &g_object_unref); }

bool OneColour(GdkPixbuf* picture) {
  const guchar* p = gdk_pixbuf_get_pixels(picture);
  const int n = gdk_pixbuf_get_n_channels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x)
      for (int c = 0; c < 3; ++c)
        if (p[y * stride + x * n + c] != p[c]) return false;
  return true;
}

// How two pictures of one size differ: pixels off by more than a step of
// smoothing, and the largest difference of a channel.
struct PictureDifference {
  long pixels = 0;
  int largest = 0;
};

PictureDifference Difference(GdkPixbuf* a, GdkPixbuf* b) {
  const int n = gdk_pixbuf_get_n_channels(a);
  const int strideA = gdk_pixbuf_get_rowstride(a), strideB = gdk_pixbuf_get_rowstride(b);
  const guchar* pa = gdk_pixbuf_get_pixels(a);
  const guchar* pb = gdk_pixbuf_get_pixels(b);
  PictureDifference d;
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(a); ++x) {
      int largest = 0;
      for (int c = 0; c < 3; ++c)
        largest =
            std::max(largest, std::abs(pa[y * strideA + x * n + c] - pb[y * strideB + x * n + c]));
      if (largest > kSmoothingStep) ++d.pixels;
      d.largest = std::max(d.largest, largest);
    }
  return d;
}

// The program's view settings, taken from a view of the program's browser.
class EngineSettingsTest : public BrowserFixture {
 protected:
  WebKitSettings* ProgramSettings() { return webkit_web_view_get_settings(host_->NativeView()); }
};

TEST_F(EngineSettingsTest, TheProgramsViewsUseItsSettingsAndPagesSeeTheFeaturesOff) {
  WebKitSettings* settings = ProgramSettings();
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  EXPECT_FALSE(webkit_settings_get_enable_page_cache(settings));
  EXPECT_EQ(webkit_web_context_get_cache_model(ProgramWebContext()),
            WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

  // What a page finds of the features switched off, in the program's view and
  // in a view with the engine's defaults: each answer differs, so each check
  // could fail.
  struct Probe {
    const char* feature;
    const char* script;
    const char* inTheProgram;
  };
  const Probe probes[] = {
      {"3D drawing", "String(!!document.createElement('canvas').getContext('webgl'))", "false"},
      {"audio processing", "typeof AudioContext", "undefined"},
  };
  const std::string page = "<!DOCTYPE html><p>probe</p>";
  WriteAndWait(page);
  {
    BareView defaults(BareView::kWidth + 20, nullptr);
    defaults.Write(page, "res:///probe/");
    for (const Probe& probe : probes) {
      SCOPED_TRACE(probe.feature);
      EXPECT_EQ(Eval(std::string("return ") + probe.script + ";"), probe.inTheProgram);
      EXPECT_NE(defaults.Eval(probe.script), probe.inTheProgram);
    }
  }

  // A form with target "_blank" opens a window of the program: its view has
  // the program's settings too.
  WebKitWebView* popup = nullptr;
  host_->SetPopupObserver([&](WebKitWebView* view) { popup = view; });
  WriteAndWait(
      "<form id='f' target='_blank' method='post' action='http://pages.test/plain'>"
      "<input type='submit' id='go' value='go'></form>");
  ClickElement("go");
  ASSERT_TRUE(PumpUntil([&] { return popup != nullptr; })) << "no window for the form";
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(popup)),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  EXPECT_FALSE(webkit_settings_get_enable_page_cache(webkit_web_view_get_settings(popup)));
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
}

// The built-in pages and the services' fixture pages drawn with the program's
// settings and with the engine's defaults, side by side, pixel for pixel, at
// the top and scrolled. With QB_PIXEL_SHOTS set to a folder, the pictures of
// the program's side are kept there.
TEST_F(EngineSettingsTest, PagesLookTheSameAsWithTheEnginesDefaults) {
  BareView program(0, ProgramSettings());
  BareView defaults(BareView::kWidth + 20, nullptr);
  // The font families are the program's on both sides: they are chosen for
  // the fonts the package brings (the engine's own generic families can lay
  // text out in boxes of zero height with only those), not for the engine's
  // cost, and a machine with other fonts would draw the engine's defaults in
  // them. What is compared is everything else the program sets.
  for (BareView* side : {&program, &defaults}) UseProgramFonts(side->View());
  const char* shots = std::getenv("QB_PIXEL_SHOTS");

  struct Page {
    std::string name;
    std::string html;     // written with the program's base; empty: load `address`
    std::string address;  // a service's add page through the fixture proxy
  };
  std::vector<Page> pages;
  for (const char* name : {"P1", "P2", "P3", "P4", "P5"}) {
    const auto text = FindEmbeddedResource(name);
    ASSERT_TRUE(text) << name;
    pages.push_back(
        {name, PreparePageHtml(Cp1251ToUtf8(JoinTemplateLines(*text)), "Анна", "/usr/bin/quillbay"),
         ""});
  }
  for (const char* id : {"memori", "myelect", "news2"}) {
    const BookmarkService* service = FindService(id);
    ASSERT_NE(service, nullptr) << id;
    pages.push_back({id, "", service->AddPageAddress()});
  }

  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    for (BareView* side : {&program, &defaults}) {
      if (page.html.empty())
        side->Load(page.address);
      else
        side->Write(page.html, "res:///quillbay-written-page/");
    }
    for (const char* at : {"top", "scrolled"}) {
      SCOPED_TRACE(at);
      if (std::string(at) == "scrolled")
        for (BareView* side : {&program, &defaults}) side->Eval("window.scrollTo(0, 120); 1");
      // Each side draws in its own time, and a page's scroll bar shows for
      // a moment after a load or a scroll and then fades: the pictures are
      // compared until they agree, or the time is up.
      Pixbuf mine = Own(program.Grab()), theirs = Own(defaults.Grab());
      PictureDifference difference;
      const bool alike = PumpUntil(
          [&] {
            PumpFor(200);
            mine = Own(program.Grab());
            theirs = Own(defaults.Grab());
            difference = Difference(mine.get(), theirs.get());
            return !OneColour(mine.get()) && difference.pixels <= kSmoothedPixels &&
                   difference.largest <= kLargestSmoothing;
          },
          15000);
      if (shots) {
        const std::string stem = std::string(shots) + "/" + page.name + "-" + at;
        gdk_pixbuf_save(mine.get(), (stem + ".png").c_str(), "png", nullptr, nullptr);
        gdk_pixbuf_save(theirs.get(), (stem + "-defaults.png").c_str(), "png", nullptr, nullptr);
      }
      EXPECT_TRUE(alike) << difference.pixels << " pixels differ, by up to " << difference.largest;
    }
  }
}

// The view made at start-up, ahead of the window, is the one the window's
// browser gets, already on its empty page; later views are new ones.
TEST(PreparedViewTest, TheViewMadeAheadOfTheWindowBecomesTheBrowsersView) {
  PrepareProgramWebView();
  WebKitWebView* prepared = NewWebViewWithProgramSettings(ProgramWebContext());
  g_object_ref_sink(prepared);
  EXPECT_STREQ(webkit_web_view_get_uri(prepared), "about:blank");
  WebKitWebView* fresh = NewWebViewWithProgramSettings(ProgramWebContext());
  g_object_ref_sink(fresh);
  EXPECT_EQ(webkit_web_view_get_uri(fresh), nullptr);
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(fresh)),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_object_unref(fresh);
  g_object_unref(prepared);

  // A browser made on a prepared view reports the empty page's load once
  // and takes pages as any other.
  PrepareProgramWebView();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "prepared view", wxPoint(0, 0), wxSize(400, 300));
  {
    WebKitBrowserHost host(frame);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return host.FinishedLoads() >= 1 && !host.IsLoading(); }));
    EXPECT_EQ(host.CurrentUri(), "about:blank");
    host.WriteDocument("<p id='p'>written</p>");
    ASSERT_TRUE(PumpUntil([&] { return host.FinishedLoads() >= 2 && !host.IsLoading(); }));
    EXPECT_EQ(host.FinishedLoads(), 2);
    EXPECT_EQ(RunScript(host, "return document.getElementById('p').textContent;"), "written");
  }
  frame->Destroy();
  PumpFor(50);
}

}  // namespace
}  // namespace quillbay::test
