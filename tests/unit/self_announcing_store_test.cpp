// "объявлять новые записи сами" in the settings file: off with 10 minutes
// until chosen, each network's choice apart, and a value edited by hand
// into something else read as the default.
#include "profile/self_announcing_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_environment.h"

namespace quillbay {
namespace {

TEST(SelfAnnouncingStore, EachNetworksChoiceIsKeptApartAndOffUntilChosen) {
  const std::string file = test::MakeTempDir("announcing") + "/Quillbay/settings.ini";
  const SelfAnnouncingStore store(file);
  EXPECT_EQ(store.Load("bluesky"), (SelfAnnouncing{false, 10}));
  ASSERT_TRUE(store.Save("bluesky", {true, 25}));
  ASSERT_TRUE(store.Save("telegram", {false, 3}));
  EXPECT_EQ(store.Load("bluesky"), (SelfAnnouncing{true, 25}));
  EXPECT_EQ(store.Load("telegram"), (SelfAnnouncing{false, 3}));
  EXPECT_EQ(store.Load("mastodon"), (SelfAnnouncing{false, 10}));
}

TEST(SelfAnnouncingStore, AValueEditedByHandReadsAsTheDefault) {
  struct Case {
    const char* on;
    const char* delay;
    SelfAnnouncing read;
  };
  const Case cases[] = {
      {"1", "10", {true, 10}},   {"1", "0", {true, 10}},      {"1", "-5", {true, 10}},
      {"1", "1441", {true, 10}}, {"1", "1440", {true, 1440}}, {"1", "7 мин", {true, 10}},
      {"да", "7", {false, 7}},   {"0", "", {false, 10}},      {"1", "1", {true, 1}},
  };
  for (const Case& c : cases) {
    const std::string file = test::MakeTempDir("announcing") + "/settings.ini";
    std::ofstream(file) << "[Announcing]\nblueskyOn=" << c.on << "\nblueskyDelayMinutes=" << c.delay
                        << "\n";
    EXPECT_EQ(SelfAnnouncingStore(file).Load("bluesky"), c.read) << c.on << " " << c.delay;
  }
}

}  // namespace
}  // namespace quillbay
