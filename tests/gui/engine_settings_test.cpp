#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "browser/built_in_pages.h"
#include "browser/engine_settings_ui.h"
#include "browser/program_fonts_ui.h"
#include "browser/web_context_ui.h"
#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "services/bookmark_services.h"
#include "support/browser_fixture.h"

namespace quillbay::test {
namespace {

// Runs a script in a view's page and gives its result as text.
std::string EvalIn(WebKitWebView* view, const std::string& script) {
  struct Call {
    bool done = false;
    std::string text;
  };
  // Shared with the callback, which may come after the wait gave up.
  auto call = std::make_shared<Call>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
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
  std::string Eval(const std::string& script) { return EvalIn(view_, script); }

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

bool Identical(GdkPixbuf* a, GdkPixbuf* b) {
  const int n = gdk_pixbuf_get_n_channels(a);
  const int strideA = gdk_pixbuf_get_rowstride(a), strideB = gdk_pixbuf_get_rowstride(b);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * strideA, gdk_pixbuf_get_pixels(b) + y * strideB,
                    static_cast<std::size_t>(gdk_pixbuf_get_width(a) * n)) != 0)
      return false;
  return true;
}

// The engine draws the edges of letters, of rounded boxes, of a list's
// round bullets and of the scaled logo with some smoothing, and its CPU and
// GPU paths (and its releases) smooth them differently: WebKitGTK 2.54 gives
// single pixels of an edge values 68 steps of 255 apart. Two things tell
// smoothing from a real change.
//
// Smoothing moves brightness between the pixels along an edge and keeps
// their sum nearly as it was, so the brightness of each pixel's
// neighbourhood, the 3 x 3 square around it, changes by 20 steps at most (a
// bullet drawn a shade rounder). A changed font, a zoom or a line shifted by
// a single pixel move whole strokes into or out of neighbourhoods and change
// thousands of them by 85 steps (a third of a black stroke on white) or more.
constexpr int kNeighbourhoodStep = 32;
constexpr long kDifferingNeighbourhoods = 0;
// The faint grey borders of a form's fields change no neighbourhood by more
// than 20 steps even when they move, so the pixels that differ are looked at
// too. Smoothing changes a few pixels here and there, each group of them
// lying along the edge of one small round shape: the largest group that
// touch one another (side by side or corner to corner) was 15 pixels, the
// ring round a bullet, on both releases. A field's border moved by a pixel,
// a line of text in another font or a button's word zoomed by 2 % make
// groups of 40 pixels (that word, on WebKitGTK 2.50) and mostly hundreds.
constexpr int kPixelStep = 12;
constexpr long kLargestGroup = 30;
// And in all no more than a few hundred pixels (smoothing changed 61 at
// most).
constexpr long kDifferingPixels = BareView::kWidth * BareView::kHeight / 1000;

// How two pictures of one size differ.
struct PictureDifference {
  long pixels = 0;          // pixels off by more than kPixelStep in a channel
  long largestGroup = 0;    // the most of them that touch one another
  long neighbourhoods = 0;  // neighbourhoods off by more than kNeighbourhoodStep
  int largest = 0;          // the largest difference of a neighbourhood's channel

  bool Alike() const {
    return pixels <= kDifferingPixels && largestGroup <= kLargestGroup &&
           neighbourhoods <= kDifferingNeighbourhoods;
  }
};

std::ostream& operator<<(std::ostream& out, const PictureDifference& d) {
  return out << d.pixels << " pixels differ, " << d.largestGroup << " of them touching; "
             << d.neighbourhoods << " neighbourhoods differ, by up to " << d.largest;
}

// The size of the largest group of marked pixels that touch one another.
long LargestGroup(std::vector<bool> marked, int width, int height) {
  long largest = 0;
  std::vector<int> stack;
  for (int start = 0; start < width * height; ++start) {
    if (!marked[static_cast<std::size_t>(start)]) continue;
    marked[static_cast<std::size_t>(start)] = false;
    stack.push_back(start);
    long size = 0;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      const int x = at % width, y = at / width;
      for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v)
        for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u) {
          const auto next = static_cast<std::size_t>(v * width + u);
          if (marked[next]) {
            marked[next] = false;
            stack.push_back(v * width + u);
          }
        }
    }
    largest = std::max(largest, size);
  }
  return largest;
}

PictureDifference Difference(GdkPixbuf* a, GdkPixbuf* b) {
  const int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  const int n = gdk_pixbuf_get_n_channels(a);
  const int strideA = gdk_pixbuf_get_rowstride(a), strideB = gdk_pixbuf_get_rowstride(b);
  const guchar* pa = gdk_pixbuf_get_pixels(a);
  const guchar* pb = gdk_pixbuf_get_pixels(b);
  // Per channel, a's value less b's.
  std::vector<int> signedDifference(static_cast<std::size_t>(width * height * 3));
  std::vector<bool> differs(static_cast<std::size_t>(width * height));
  PictureDifference d;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        const int difference = pa[y * strideA + x * n + c] - pb[y * strideB + x * n + c];
        signedDifference[static_cast<std::size_t>((y * width + x) * 3 + c)] = difference;
        largest = std::max(largest, std::abs(difference));
      }
      if (largest > kPixelStep) {
        ++d.pixels;
        differs[static_cast<std::size_t>(y * width + x)] = true;
      }
    }
  d.largestGroup = LargestGroup(std::move(differs), width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        int sum = 0, count = 0;
        for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v)
          for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u, ++count)
            sum += signedDifference[static_cast<std::size_t>((v * width + u) * 3 + c)];
        largest = std::max(largest, std::abs(sum) / count);
      }
      if (largest > kNeighbourhoodStep) ++d.neighbourhoods;
      d.largest = std::max(d.largest, largest);
    }
  return d;
}

// The program's view settings, taken from a view of the program's browser.
class EngineSettingsTest : public BrowserFixture {
 protected:
  WebKitSettings* ProgramSettings() { return webkit_web_view_get_settings(host_->NativeView()); }
};

// What a page finds of the features switched off, in the program's view and
// in a view with the engine's defaults: each answer differs, so each check
// could fail.
struct Probe {
  const char* feature;
  const char* script;
  const char* inTheProgram;
};
const Probe kProbes[] = {
    {"3D drawing", "String(!!document.createElement('canvas').getContext('webgl'))", "false"},
    {"audio processing", "typeof AudioContext", "undefined"},
};

// A page left and come back to with the page's own history.back(): "kept"
// when the engine showed the page it had kept in memory, "new" when it
// loaded the page again. `view` is the view, `eval` runs a script in it.
template <typename Eval>
std::string PageComeBackTo(WebKitWebView* view, const std::function<void()>& leaveFirstPage,
                           Eval eval) {
  eval("document.body.dataset.left = 'yes'; 1");
  leaveFirstPage();
  eval("history.back(); 1");
  EXPECT_TRUE(PumpUntil([&] {
    return !webkit_web_view_is_loading(view) &&
           std::string(webkit_web_view_get_uri(view)) == "http://pages.test/plain";
  })) << "no way back";
  return eval("document.body.dataset.left === 'yes' ? 'kept' : 'new'");
}

TEST_F(EngineSettingsTest, TheProgramsViewsUseItsSettingsAndPagesSeeTheFeaturesOff) {
  const std::string page = "<!DOCTYPE html><p>probe</p>";
  WriteAndWait(page);
  {
    BareView defaults(BareView::kWidth + 20, nullptr);
    defaults.Write(page, "res:///probe/");
    for (const Probe& probe : kProbes) {
      SCOPED_TRACE(probe.feature);
      EXPECT_EQ(Eval(std::string("return ") + probe.script + ";"), probe.inTheProgram);
      EXPECT_NE(defaults.Eval(probe.script), probe.inTheProgram);
    }

    // A page left is not kept in memory: coming back loads it again, where
    // the engine's defaults show the kept one.
    LoadAndWait("http://pages.test/plain");
    EXPECT_EQ(PageComeBackTo(
                  host_->NativeView(), [&] { LoadAndWait("http://pages.test/popup"); },
                  [&](const std::string& script) { return Eval("return " + script + ";"); }),
              "new");
    defaults.Load("http://pages.test/plain");
    EXPECT_EQ(PageComeBackTo(
                  defaults.View(), [&] { defaults.Load("http://pages.test/popup"); },
                  [&](const std::string& script) { return defaults.Eval(script); }),
              "kept");
  }

  // A form with target "_blank" opens a window of the program: its page
  // finds the same features off.
  WebKitWebView* popup = nullptr;
  host_->SetPopupObserver([&](WebKitWebView* view) { popup = view; });
  WriteAndWait(
      "<form id='f' target='_blank' method='post' action='http://pages.test/plain'>"
      "<input type='submit' id='go' value='go'></form>");
  ClickElement("go");
  ASSERT_TRUE(PumpUntil([&] { return popup != nullptr; })) << "no window for the form";
  ASSERT_TRUE(PumpUntil([&] {
    const char* uri = webkit_web_view_get_uri(popup);
    return uri && std::string(uri) == "http://pages.test/plain" &&
           !webkit_web_view_is_loading(popup);
  })) << "the form's answer did not load";
  for (const Probe& probe : kProbes) {
    SCOPED_TRACE(probe.feature);
    EXPECT_EQ(EvalIn(popup, probe.script), probe.inTheProgram);
  }
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
}

// The GL driver's files a process maps, by the end of their paths: Mesa's
// drivers (one file each, or all in libgallium) and the LLVM they link.
std::vector<std::string> GlDriverFilesOf(const std::string& process) {
  std::ifstream maps("/proc/" + process + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find("_dri.so") != std::string::npos || path.find("libgallium") != std::string::npos ||
        path.find("libLLVM") != std::string::npos)
      files.insert(path.substr(path.rfind('/') + 1));
  }
  return {files.begin(), files.end()};
}

// Without a GPU the program's own process, which only shows what the web
// processes drew, loads no GL driver at all (17 to 32 MiB of memory). Run
// again with the toolkit's GL and the engine's EGL display left on
// (QB_GL_LEFT_ON set, by support/pictures_before_and_after.sh), the same
// check finds the driver there: what it looks for is what loads.
TEST_F(EngineSettingsTest, TheOwnProcessLoadsAGlDriverOnlyWhereGlIsLeftOn) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0)
      GTEST_SKIP() << "a GPU render node: the program leaves GL drawing to the engine";
  // A page drawn in the shown window: whatever the window needs has loaded.
  WriteAndWait("<!DOCTYPE html><p id='p'>drawn</p>");
  ASSERT_EQ(Eval("return document.getElementById('p').textContent;"), "drawn");
  PumpFor(300);
  if (std::getenv("QB_GL_LEFT_ON"))
    EXPECT_NE(GlDriverFilesOf("self"), std::vector<std::string>{})
        << "no GL driver with GL left on: the check could not tell one loaded";
  else
    EXPECT_EQ(GlDriverFilesOf("self"), std::vector<std::string>{});
}

// The built-in pages and three services' fixture pages.
struct TestPage {
  std::string name;
  std::string html;     // written with the program's base; empty: load `address`
  std::string address;  // a service's add page through the fixture proxy
};

std::vector<TestPage> TestPages() {
  std::vector<TestPage> pages;
  for (const char* name : {"P1", "P2", "P3", "P4", "P5"}) {
    const auto text = FindEmbeddedResource(name);
    EXPECT_TRUE(text) << name;
    if (!text) continue;
    pages.push_back(
        {name, PreparePageHtml(Cp1251ToUtf8(JoinTemplateLines(*text)), "Анна", "/usr/bin/quillbay"),
         ""});
  }
  for (const char* id : {"memori", "myelect", "news2"}) {
    const BookmarkService* service = FindService(id);
    EXPECT_NE(service, nullptr) << id;
    if (service) pages.push_back({id, "", service->AddPageAddress()});
  }
  return pages;
}

// Two bare views side by side, one with the program's settings, one with
// the engine's defaults. The font families are the program's on both sides:
// they are chosen for the fonts the package brings (the engine's own generic
// families can lay text out in boxes of zero height with only those), not
// for the engine's cost, and a machine with other fonts would draw the
// engine's defaults in them. What is compared is everything else the
// program sets.
class SideBySide {
 public:
  explicit SideBySide(WebKitSettings* programSettings)
      : program_(0, programSettings), defaults_(BareView::kWidth + 20, nullptr) {
    for (BareView* side : Sides()) UseProgramFonts(side->View());
  }

  BareView& Program() { return program_; }
  BareView& Defaults() { return defaults_; }
  std::vector<BareView*> Sides() { return {&program_, &defaults_}; }

  void Show(const TestPage& page) {
    for (BareView* side : Sides()) ShowOn(*side, page);
  }
  static void ShowOn(BareView& side, const TestPage& page) {
    if (page.html.empty())
      side.Load(page.address);
    else
      side.Write(page.html, "res:///quillbay-written-page/");
  }

  // Each side draws in its own time, and a page's scroll bar shows for a
  // moment after a load or a scroll and then fades: the pictures are
  // compared until they agree, or the time is up. With QB_PIXEL_SHOTS set to
  // a folder, the last pictures compared are kept there as `stem`.png and
  // `stem`-defaults.png.
  bool AgreeInTime(const std::string& stem, PictureDifference* difference) {
    Pixbuf mine = Own(program_.Grab()), theirs = Own(defaults_.Grab());
    // A new view's first picture (the engine's defaults draw through a
    // software GL rasteriser) can take long on a busy machine.
    EXPECT_TRUE(PumpUntil(
        [&] {
          PumpFor(100);
          return !OneColour(Own(program_.Grab()).get()) && !OneColour(Own(defaults_.Grab()).get());
        },
        60000))
        << "a side draws nothing";
    const bool alike = PumpUntil(
        [&] {
          PumpFor(200);
          mine = Own(program_.Grab());
          theirs = Own(defaults_.Grab());
          *difference = Difference(mine.get(), theirs.get());
          return !OneColour(mine.get()) && difference->Alike();
        },
        15000);
    Keep(stem, mine.get(), theirs.get());
    return alike;
  }

  static void Keep(const std::string& stem, GdkPixbuf* mine, GdkPixbuf* theirs) {
    const char* shots = std::getenv("QB_PIXEL_SHOTS");
    if (!shots) return;
    const std::string path = std::string(shots) + "/" + stem;
    gdk_pixbuf_save(mine, (path + ".png").c_str(), "png", nullptr, nullptr);
    gdk_pixbuf_save(theirs, (path + "-defaults.png").c_str(), "png", nullptr, nullptr);
  }

 private:
  BareView program_;
  BareView defaults_;
};

// The pages drawn with the program's settings and with the engine's
// defaults agree, at the top and scrolled.
TEST_F(EngineSettingsTest, PagesLookTheSameAsWithTheEnginesDefaults) {
  SideBySide views(ProgramSettings());
  for (const TestPage& page : TestPages()) {
    SCOPED_TRACE(page.name);
    views.Show(page);
    for (const char* at : {"top", "scrolled"}) {
      SCOPED_TRACE(at);
      if (std::string(at) == "scrolled")
        for (BareView* side : views.Sides()) side->Eval("window.scrollTo(0, 120); 1");
      PictureDifference difference;
      EXPECT_TRUE(views.AgreeInTime(page.name + "-" + at, &difference)) << difference;
    }
  }
}

// Without a GPU the program keeps the toolkit and its own process off GL
// (EngineEnvironmentFor()). The pages must look as they did with both left
// on: run by CTest after the comparison above was run with the toolkit's GL
// and the engine's EGL display left on (support/pictures_before_and_after.sh),
// whose pictures of the program's side are in the folder QB_PIXEL_REFERENCE.
TEST_F(EngineSettingsTest, PagesLookAsWithTheToolkitsGl) {
  const char* reference = std::getenv("QB_PIXEL_REFERENCE");
  if (!reference) GTEST_SKIP() << "no reference pictures (CTest takes them first)";
  if (EngineEnvironmentNames().empty())
    GTEST_SKIP() << "the program left the environment as it was: nothing to compare";
  BareView program(0, ProgramSettings());
  UseProgramFonts(program.View());
  for (const TestPage& page : TestPages()) {
    SCOPED_TRACE(page.name);
    SideBySide::ShowOn(program, page);
    for (const char* at : {"top", "scrolled"}) {
      SCOPED_TRACE(at);
      if (std::string(at) == "scrolled") program.Eval("window.scrollTo(0, 120); 1");
      const std::string file = std::string(reference) + "/" + page.name + "-" + at + ".png";
      GError* error = nullptr;
      Pixbuf before = Own(gdk_pixbuf_new_from_file(file.c_str(), &error));
      const std::string problem = error ? error->message : "";
      if (error) g_error_free(error);
      ASSERT_NE(before, nullptr) << file << ": " << problem;
      PictureDifference difference;
      // Until this side has drawn and settled, or the time is up.
      EXPECT_TRUE(PumpUntil(
          [&] {
            PumpFor(200);
            Pixbuf now = Own(program.Grab());
            difference = Difference(now.get(), before.get());
            return !OneColour(now.get()) && difference.Alike();
          },
          15000))
          << difference;
    }
  }
}

// What the comparison must not take for smoothing: the engine's defaults'
// side drawn a little differently, as a real change of the program's
// settings would draw it. Once both sides agree on a page, the defaults'
// side loads it again with each change in turn, and is compared once it has
// drawn the change and settled.
TEST_F(EngineSettingsTest, AZoomAnotherFontOrAShiftedLineIsSeen) {
  SideBySide views(ProgramSettings());
  // Each a style sheet of the user's on the defaults' side.
  struct Change {
    const char* name;
    const char* css;
    bool onBareFields;  // drawn on a form of bare text fields by both releases
  };
  // WebKitGTK 2.50 draws a form of bare text fields zoomed by 2 % exactly
  // as it was (2.54 draws the fields larger): that change is not tried there.
  const Change changes[] = {
      {"zoomed by 2 %", "html { zoom: 1.02 !important; }", false},
      {"another font", "* { font-family: 'Liberation Serif' !important; }", true},
      {"one pixel lower", "html { padding-top: 1px !important; }", true},
      {"one pixel to the right", "html { padding-left: 1px !important; }", true},
  };
  WebKitUserContentManager* styles =
      webkit_web_view_get_user_content_manager(views.Defaults().View());
  // The built-in pages' text, pictures and boxes, and two services' forms,
  // whose fields are drawn in faint grey lines: memori's bare text fields
  // and news2's, which have a button with a text. (myelect's form is
  // memori's.)
  std::vector<TestPage> pages = TestPages();
  pages.erase(std::remove_if(pages.begin(), pages.end(),
                             [](const TestPage& page) { return page.name == "myelect"; }),
              pages.end());
  ASSERT_EQ(pages.size(), 7u);
  for (const TestPage& page : pages) {
    SCOPED_TRACE(page.name);
    views.Show(page);
    PictureDifference difference;
    ASSERT_TRUE(views.AgreeInTime(page.name + "-before-change", &difference)) << difference;
    const Pixbuf before = Own(views.Defaults().Grab());
    for (const Change& change : changes) {
      if (page.name == "memori" && !change.onBareFields) continue;
      SCOPED_TRACE(change.name);

      WebKitUserStyleSheet* sheet =
          webkit_user_style_sheet_new(change.css, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
      webkit_user_content_manager_add_style_sheet(styles, sheet);
      webkit_user_style_sheet_unref(sheet);
      SideBySide::ShowOn(views.Defaults(), page);
      // Drawn (the picture differs from the one before) and settled (three
      // pictures in a row are the same: a scroll bar shown by the load has
      // faded).
      Pixbuf changed = Own(views.Defaults().Grab());
      int same = 0;
      const bool drawn = PumpUntil(
          [&] {
            PumpFor(200);
            Pixbuf next = Own(views.Defaults().Grab());
            same = Identical(next.get(), changed.get()) ? same + 1 : 0;
            changed = std::move(next);
            return same >= 2 && !Identical(changed.get(), before.get()) &&
                   !OneColour(changed.get());
          },
          30000);
      const Pixbuf mine = Own(views.Program().Grab());
      SideBySide::Keep(page.name + "-" + change.name, mine.get(), changed.get());
      ASSERT_TRUE(drawn) << "the change was not drawn";
      difference = Difference(mine.get(), changed.get());
      EXPECT_FALSE(difference.Alike()) << difference;

      webkit_user_content_manager_remove_all_style_sheets(styles);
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
