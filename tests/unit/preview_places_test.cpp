// Where a preview opens the first time, and where the user left it, kept in
// the settings file.
#include "profile/preview_places.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

TEST(PreviewPlaces, APreviewOpensBesideTheWindowOrElseClearOfTheFields) {
  struct Case {
    const char* what;
    ScreenRect window;
    ScreenRect fields;
    ScreenRect screen;
    ScreenRect place;
  };
  const Case cases[] = {
      {"room on the right",
       {400, 100, 900, 700},
       {420, 600, 600, 150},
       {0, 0, 1920, 1080},
       {1308, 100, 540, 600}},
      {"room on the left only",
       {700, 100, 900, 700},
       {720, 600, 600, 150},
       {0, 0, 1920, 1080},
       {152, 100, 540, 600}},
      {"a second screen to the right",
       {2000, 600, 900, 700},
       {2020, 1100, 600, 150},
       {1920, 0, 2560, 1440},
       {2908, 600, 540, 600}},
      {"beside it, but lifted onto the screen",
       {400, 700, 900, 700},
       {420, 1200, 600, 150},
       {0, 0, 1920, 1440},
       {1308, 700, 540, 600}},
      {"no room beside: over the window above the fields",
       {295, 100, 690, 824},
       {368, 715, 329, 165},
       {0, 0, 1280, 1024},
       {445, 107, 540, 600}},
      {"no room above the fields: below them",
       {190, 40, 900, 940},
       {210, 60, 600, 100},
       {0, 0, 1280, 1024},
       {550, 168, 540, 600}},
      {"fields at the window's right, tall: to their left",
       {0, 0, 1280, 1024},
       {600, 300, 600, 500},
       {0, 0, 1280, 1024},
       {52, 0, 540, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect place = PlaceBesideWindow(c.window, c.fields, c.screen, 540, 600);
    EXPECT_EQ(place, c.place) << place.x << "," << place.y;
    EXPECT_FALSE(place.Overlaps(c.fields));
  }
}

TEST(PreviewPlaces, WhenEveryPlaceCoversTheFieldsItStaysOnTheScreen) {
  const ScreenRect screen{0, 0, 800, 600};
  const ScreenRect place = PlaceBesideWindow(screen, screen, screen, 540, 700);
  EXPECT_EQ(place, (ScreenRect{260, 0, 540, 600}));
}

TEST(PreviewPlaces, AKeptPlaceComesBackOntoTheScreen) {
  const ScreenRect screen{0, 0, 1920, 1080};
  struct Case {
    ScreenRect kept;
    ScreenRect within;
  };
  const Case cases[] = {
      {{100, 200, 540, 600}, {100, 200, 540, 600}}, {{2500, 100, 540, 600}, {1380, 100, 540, 600}},
      {{-300, -40, 540, 600}, {0, 0, 540, 600}},    {{1000, 900, 540, 600}, {1000, 480, 540, 600}},
      {{-50, -50, 2000, 1200}, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithinScreen(c.kept, screen), c.within) << c.kept.x;
}

TEST(PreviewPlaces, EachPreviewsPlaceIsKeptBesideTheOtherSections) {
  const std::string file = test::MakeTempDir("previews") + "/Quillbay/settings.ini";
  const PreviewPlaceStore store(file);
  EXPECT_EQ(store.Load("BlueskyPreview"), std::nullopt);
  ASSERT_TRUE(store.Save("BlueskyPreview", {1300, 40}));
  test::WriteBytes(file, "[Name]\nValue=Анна\n" + test::ReadBytes(file));
  ASSERT_TRUE(store.Save("MastodonPreview", {-1900, 60, 600, 700}));
  const std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Previews]\nBlueskyPreview=1300 40\nMastodonPreview=-1900 60 600 700\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(store.Load("BlueskyPreview"), (PreviewPlace{1300, 40}));
  EXPECT_EQ(store.Load("MastodonPreview"), (PreviewPlace{-1900, 60, 600, 700}));
  EXPECT_EQ(store.Load("TelegramPreview"), std::nullopt);
  EXPECT_FALSE(store.Save("../Name/Value", {1, 2}));
  EXPECT_FALSE(PreviewPlaceStore("").Save("BlueskyPreview", {1, 2}));
}

TEST(PreviewPlaces, AnEntryThatIsNoPlaceIsPassedOver) {
  const std::string file = test::MakeTempDir("previews") + "/settings.ini";
  for (const char* value : {"", "10", "10 20 30", "10 20 0 700", "10 20 600 -1", "a b", "10  20",
                            "10,20", "999999 20", "10 20 600 700 1"}) {
    SCOPED_TRACE(value);
    test::WriteBytes(file, std::string("[Previews]\nBlueskyPreview=") + value + "\n");
    EXPECT_EQ(PreviewPlaceStore(file).Load("BlueskyPreview"), std::nullopt);
  }
}

}  // namespace
}  // namespace quillbay
