#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "posting/publishing_window_ui.h"
#include "support/browser_fixture.h"

// Runs through a CTest entry of its own (with_package_fonts.sh) whose font
// configuration offers only the fonts of the packages the program's package
// depends on, as on a system that has nothing else.
namespace quillbay::test {
namespace {

// The files of every font the process's font configuration offers.
std::vector<std::string> OfferedFontFiles() {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FILE, nullptr), FcObjectSetDestroy);
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
  std::vector<std::string> files;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
      files.emplace_back(reinterpret_cast<const char*>(file));
  }
  return files;
}

// The pixels of the screen's rectangle, and how many of them are of the
// text's ink and how many of a colour: a glyph's box is drawn in the text's
// grey, an emoji in its own colours.
struct InkCount {
  int ink = 0;
  int coloured = 0;
};

InkCount CountInk(const wxRect& r) {
  InkCount count;
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
  if (!pixbuf) return count;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
      const guchar* p = data + y * stride + x * channels;
      const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
      if (low < 200) ++count.ink;
      if (high - low > 60) ++count.coloured;
    }
  g_object_unref(pixbuf);
  return count;
}

using PackageFontsTest = BrowserFixture;

// A post's row shows exactly the text that goes; an emoji with its skin
// tone there is one picture in colour, not the boxes of a glyph no font has.
TEST_F(PackageFontsTest, AnEmojiInAPostRowIsDrawnInColour) {
  ASSERT_NE(std::getenv("QB_TEST_FONT_FOLDER"), nullptr)
      << "needs the package's fonts alone: run it through its own CTest entry";
  auto* window = new PublishingWindow(frame_, {});
  PostRow* row = window->AddRow({"bluesky", "Bluesky", "BlueskyRow", ""}, {});
  RowContent content;
  content.text = "\U0001F44D\U0001F3FD";
  row->ShowPost(content);
  window->Show();
  // The text's first line, from its left edge, where the emoji stands,
  // inside the field's frame.
  const wxRect field = row->Text()->GetScreenRect();
  const wxRect line(field.x + 3, field.y + 3, std::min(field.width - 6, 120),
                    std::min(field.height - 6, 40));
  InkCount count;
  EXPECT_TRUE(PumpUntil([&] {
    count = CountInk(line);
    return count.coloured > 20;
  })) << count.ink
      << " pixels of ink, " << count.coloured << " of a colour: drawn as boxes";
  EXPECT_GT(count.ink, 20) << "nothing drawn in the row's text";
  window->Destroy();
}

TEST_F(PackageFontsTest, InlineLinksInTheGenericFamiliesTakeAPointerClick) {
  const char* folder = std::getenv("QB_TEST_FONT_FOLDER");
  ASSERT_NE(folder, nullptr)
      << "needs the package's fonts alone: run it through its own CTest entry";
  const std::vector<std::string> files = OfferedFontFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files)
    ASSERT_EQ(file.rfind(std::string(folder) + "/", 0), 0u) << file << " is not a package font";

  // One inline link in running text per family; the page's default first.
  struct Case {
    const char* id;
    const char* style;
  };
  const Case cases[] = {
      {"default", ""},
      {"serif", "font-family: serif"},
      {"sans-serif", "font-family: sans-serif"},
      {"monospace", "font-family: monospace"},
  };
  std::string page = "<body style='margin: 20px'>";
  for (const Case& c : cases) {
    page += std::string("<p style='") + c.style + "'>Текст до <a id='" + c.id +
            "' target='_blank' href='http://" + c.id + ".example/'>ссылка</a> и после.</p>";
  }
  WriteAndWait(page + "</body>");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::size_t before = opened_.size();
    ClickElement(c.id);
    ASSERT_TRUE(PumpUntil([&] { return opened_.size() > before; }))
        << "the click on the link did not reach the link opener; its box: "
        << Eval(
               "const r = document.getElementById(request).getBoundingClientRect();"
               "return r.width + ' x ' + r.height;",
               c.id);
    EXPECT_EQ(opened_.back(), std::string("http://") + c.id + ".example/");
  }
}

}  // namespace
}  // namespace quillbay::test
