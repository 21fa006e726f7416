#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

using PackageFontsTest = BrowserFixture;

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
