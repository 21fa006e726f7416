// The blogger's own order of the service column: kept as ids in the settings,
// unknown ids kept, an id named twice counted once, new services at the end,
// hidden services keeping their place.
#include <gtest/gtest.h>

#include <optional>

#include "profile/service_choices_store.h"
#include "services/post_round.h"
#include "services/service_lineup.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

using Ids = std::vector<std::string>;

const Ids kCatalogue = {"memori", "toodoo", "vk", "telegram", "mine"};

Ids IdsAt(const std::vector<std::size_t>& places) {
  Ids ids;
  for (const std::size_t place : places) ids.push_back(kCatalogue.at(place));
  return ids;
}

TEST(ServiceOrder, TheColumnFollowsTheKeptOrder) {
  struct Case {
    const char* what;
    Ids kept;
    Ids column;
  };
  const Case cases[] = {
      {"none: the catalogue's", {}, {"memori", "toodoo", "vk", "telegram", "mine"}},
      {"every service named",
       {"mine", "telegram", "vk", "toodoo", "memori"},
       {"mine", "telegram", "vk", "toodoo", "memori"}},
      {"unknown ids passed by",
       {"gone", "telegram", "old-one", "memori"},
       {"telegram", "memori", "toodoo", "vk", "mine"}},
      {"only unknown ids", {"gone"}, {"memori", "toodoo", "vk", "telegram", "mine"}},
      {"an id named twice counts where it comes first",
       {"vk", "memori", "vk", "toodoo", "memori"},
       {"vk", "memori", "toodoo", "telegram", "mine"}},
      {"new services after the named ones, in catalogue order",
       {"telegram", "vk", "memori"},
       {"telegram", "vk", "memori", "toodoo", "mine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdsAt(ArrangeColumn(c.kept, kCatalogue)), c.column);
  }
}

TEST(ServiceOrder, AMoveChangesPlacesWithTheNeighbourAndKeepsUnknownIds) {
  struct Case {
    const char* what;
    Ids kept;
    const char* id;
    int step;
    std::optional<Ids> result;
  };
  const Case cases[] = {
      {"up from the catalogue's order",
       {},
       "vk",
       -1,
       Ids{"memori", "vk", "toodoo", "telegram", "mine"}},
      {"down", {"vk", "memori"}, "vk", 1, Ids{"memori", "vk", "toodoo", "telegram", "mine"}},
      {"the top one up", {}, "memori", -1, std::nullopt},
      {"the last one down", {"mine", "vk"}, "telegram", 1, std::nullopt},
      {"past an unknown id, which stays",
       {"telegram", "gone", "vk"},
       "vk",
       -1,
       Ids{"vk", "gone", "telegram", "memori", "toodoo", "mine"}},
      {"an unknown id itself", {"telegram", "gone", "vk"}, "gone", -1, std::nullopt},
      {"a service of no catalogue", {}, "nothing", 1, std::nullopt},
      {"twice named: once afterwards",
       {"vk", "vk", "memori"},
       "memori",
       -1,
       Ids{"memori", "vk", "toodoo", "telegram", "mine"}},
      {"two places at once", {}, "vk", -2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MoveInColumn(c.kept, kCatalogue, c.id, c.step), c.result);
  }
}

CatalogueService Share(const std::string& id) {
  CatalogueService service;
  service.id = id;
  service.name = id;
  service.address = "http://share.test/" + id + "?u={url}";
  return service;
}

// The thirteen's ids, top to bottom, but those named.
Ids ThirteenBut(const Ids& left) {
  Ids ids;
  for (const BookmarkService& service : BookmarkServices())
    if (std::find(left.begin(), left.end(), service.id) == left.end()) ids.emplace_back(service.id);
  return ids;
}

TEST(ServiceOrder, IsKeptInTheSettingsWithHiddenAndUnknownServices) {
  const std::string file = test::MakeTempDir("order") + "/settings.ini";
  test::WriteBytes(file, "[Services]\nHidden=telegram\nOrder=telegram,gone,vk,Big Id,memori,vk\n");
  const ServiceChoicesStore store(file);
  const auto loaded = store.Load();
  EXPECT_EQ(loaded.choices.order, (Ids{"telegram", "gone", "vk", "memori", "vk"}));
  ASSERT_EQ(loaded.notes.size(), 1u);
  EXPECT_NE(loaded.notes[0].find("Order: \"Big Id\""), std::string::npos) << loaded.notes[0];

  ServiceLineup lineup({Share("vk"), Share("telegram"), Share("mine")});
  lineup.SetHidden(loaded.choices.hidden);
  lineup.SetOrder(loaded.choices.order);
  // The hidden service keeps its place at the top, and takes none.
  EXPECT_EQ(lineup.All()[lineup.ColumnPlaces().front()].id, "telegram");
  Ids shown = {"vk", "memori"};
  for (const std::string& id : ThirteenBut({"memori"})) shown.push_back(id);
  shown.push_back("mine");
  EXPECT_EQ(lineup.ShownIds(), shown);

  // A row moves past the hidden one; the unknown id stays where it was, and
  // the order saved names every service once.
  ASSERT_TRUE(lineup.Move("vk", -1));
  Ids saved = {"vk", "gone", "telegram", "memori"};
  for (const std::string& id : ThirteenBut({"memori"})) saved.push_back(id);
  saved.push_back("mine");
  EXPECT_EQ(lineup.Order(), saved);
  ASSERT_TRUE(store.Save({lineup.Hidden(), "", lineup.Order()}));
  EXPECT_NE(test::ReadBytes(file).find("\nOrder=vk,gone,telegram,memori,moemesto,"),
            std::string::npos)
      << test::ReadBytes(file);
  EXPECT_EQ(store.Load().choices.order, saved);

  // A service added later (taught) comes last, even where its id was named.
  CatalogueService taught = Share("gone");
  lineup.Add(taught);
  EXPECT_EQ(lineup.All()[lineup.ColumnPlaces().back()].id, "gone");
  EXPECT_EQ(lineup.Order().back(), "gone");
  EXPECT_EQ(std::count(lineup.Order().begin(), lineup.Order().end(), "gone"), 1);

  // The catalogue's order again: nothing kept.
  lineup.ResetOrder();
  EXPECT_TRUE(lineup.Order().empty());
  EXPECT_EQ(lineup.ShownIds().front(), "memori");
  ASSERT_TRUE(store.Save({lineup.Hidden(), "", lineup.Order()}));
  EXPECT_NE(test::ReadBytes(file).find("\nOrder=\n"), std::string::npos) << test::ReadBytes(file);
  EXPECT_TRUE(store.Load().choices.order.empty());
}

TEST(ServiceOrder, TheNextServiceIsTheFirstFreeOneDownTheBloggersColumn) {
  PostRound round;  // the thirteen, places 0 to 12
  // news2 (12) on top but hidden, then toodoo (2), memori (0), the rest.
  PostRound::Order order = {12, 2, 0};
  for (std::size_t place = 1; place < 12; ++place)
    if (place != 2) order.push_back(place);
  PostRound::PassOver passOver(13, false);
  passOver[12] = true;
  EXPECT_EQ(round.OpenNext(passOver, order), 2u);
  round.Mark(2);
  EXPECT_EQ(round.NextUnmarked(passOver, order), 0u);
  round.Mark(0);
  EXPECT_EQ(round.NextUnmarked(passOver, order), 1u);
  // Without an order, the places' own.
  EXPECT_EQ(round.NextUnmarked(passOver), 1u);
  for (std::size_t place = 1; place < 12; ++place) round.Mark(place);
  EXPECT_EQ(round.NextUnmarked(passOver, order), std::nullopt);
  EXPECT_EQ(round.NextUnmarked({}, order), 12u);
}

}  // namespace
}  // namespace quillbay
