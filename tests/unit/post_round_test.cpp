#include "services/post_round.h"

#include <gtest/gtest.h>

#include "services/bookmark_services.h"

namespace quillbay {
namespace {

using Ids = std::vector<std::string>;

std::size_t IndexOf(const char* id) { return FindService(id) - BookmarkServices().data(); }

TEST(PostRound, MarksBelongToTheAddressTheyWereMadeFor) {
  struct Edit {
    const char* url;
    bool keepsMarks;
  };
  const Edit edits[] = {
      {"http://blog.example/post", true},  // the same text again
      {"http://blog.example/post ", false}, {"http://blog.example/Post", false}, {"", false},
      {"http://blog.example/other", false},
  };
  for (const auto& edit : edits) {
    PostRound round;
    round.UrlEdited("http://blog.example/post");
    round.Mark(IndexOf("memori"));
    round.Mark(IndexOf("news2"));
    EXPECT_EQ(round.UrlEdited(edit.url), !edit.keepsMarks) << "'" << edit.url << "'";
    EXPECT_EQ(round.Url(), edit.url);
    EXPECT_EQ(round.MarkedIds(), (edit.keepsMarks ? Ids{"memori", "news2"} : Ids{}))
        << "'" << edit.url << "'";
  }
}

TEST(PostRound, TheNextServiceIsTheFirstWithoutAMarkInCatalogueOrder) {
  PostRound round;
  EXPECT_EQ(round.NextUnmarked(), 0u);
  round.Mark(0);
  round.Mark(1);
  round.Mark(3);
  EXPECT_EQ(round.NextUnmarked(), 2u);
  for (std::size_t i = 0; i < kServiceCount; ++i) round.Mark(i);
  EXPECT_EQ(round.NextUnmarked(), std::nullopt);
  EXPECT_EQ(round.OpenNext(), std::nullopt);
  EXPECT_EQ(round.Awaited(), std::nullopt);
}

TEST(PostRound, TheNextServicePassesOverThoseBetweenTheirSteps) {
  PostRound round;
  round.Mark(IndexOf("memori"));
  PostRound::PassOver passOver(kServiceCount, false);
  passOver[IndexOf("moemesto")] = true;
  passOver[IndexOf("toodoo")] = true;
  EXPECT_EQ(round.NextUnmarked(passOver), IndexOf("myscoop"));
  EXPECT_EQ(round.OpenNext(passOver), IndexOf("myscoop"));
  EXPECT_EQ(round.Awaited(), IndexOf("myscoop"));
  // Without them passed over the first unmarked one comes next.
  EXPECT_EQ(round.NextUnmarked(), IndexOf("moemesto"));
  // Everything marked or passed over: nothing opens.
  for (std::size_t i = 0; i < kServiceCount; ++i)
    if (!passOver[i]) round.Mark(i);
  EXPECT_EQ(round.OpenNext(passOver), std::nullopt);
  EXPECT_EQ(round.Awaited(), std::nullopt);
}

TEST(PostRound, TheOpenedServiceIsFilledOnceItsPageHasLoaded) {
  PostRound round;
  round.Restore("http://blog.example/post", {"memori", "moemesto"});
  ASSERT_EQ(round.OpenNext(), IndexOf("toodoo"));
  // The page that was on show when the key was pressed, and a frame's
  // address, are not the service's page.
  EXPECT_FALSE(round.FillDueAfterLoad("http://memori.ru/link/"));
  EXPECT_FALSE(round.FillDueAfterLoad("about:blank"));
  EXPECT_EQ(round.Awaited(), IndexOf("toodoo"));
  EXPECT_TRUE(round.FillDueAfterLoad("http://toodoo.ru/digest/discuss"));
  // Once only.
  EXPECT_FALSE(round.FillDueAfterLoad("http://toodoo.ru/digest/discuss"));

  ASSERT_EQ(round.OpenNext(), IndexOf("toodoo"));
  round.StopAwaiting();
  EXPECT_FALSE(round.FillDueAfterLoad("http://toodoo.ru/digest/discuss"));
}

TEST(PostRound, RestoreMarksTheKnownServicesAndKeepsTheOthersForTheSave) {
  PostRound round;
  round.Mark(IndexOf("yandex"));
  round.Restore("http://blog.example/a", {"news2", "myblog", "memori", "myblog"});
  EXPECT_EQ(round.Url(), "http://blog.example/a");
  // The column's in its order, then the one it lacks today, once.
  EXPECT_EQ(round.MarkedIds(), (Ids{"memori", "news2", "myblog"}));
  EXPECT_TRUE(round.IsMarked(IndexOf("news2")));
  EXPECT_FALSE(round.IsMarked(IndexOf("yandex")));
  // Restoring is no edit: the marks stay for the restored address, and a
  // new mark joins them.
  round.UrlEdited("http://blog.example/a");
  round.Mark(IndexOf("vaau"));
  EXPECT_EQ(round.MarkedIds(), (Ids{"memori", "vaau", "news2", "myblog"}));
  // A service taught under the lacking id is not filled by the old mark.
  PostRound taught = round;
  taught.AddService({"myblog", [](std::string_view) { return false; }});
  EXPECT_EQ(taught.MarkedIds(), (Ids{"memori", "vaau", "news2"}));
  EXPECT_FALSE(taught.IsMarked(kServiceCount));
  // A new round leaves them behind.
  round.UrlEdited("http://blog.example/b");
  EXPECT_EQ(round.MarkedIds(), Ids{});
}

// A network's own text belongs to the post: it stays while the address
// does, comes back with a restored round, and goes with a new round or the
// user's "как было".
TEST(PostRound, EditedTextsStayWithTheAddressAndGoWithANewRound) {
  PostRound round;
  round.Restore("http://blog.example/a", {"memori"}, {{"bluesky", "свой текст"}});
  ASSERT_NE(round.EditedText("bluesky"), nullptr);
  EXPECT_EQ(*round.EditedText("bluesky"), "свой текст");
  EXPECT_EQ(round.EditedText("mastodon"), nullptr);
  round.SetEditedText("mastodon", "для Mastodon");
  round.SetEditedText("bluesky", "другой");
  EXPECT_EQ(round.Edited(),
            (PostRound::EditedTexts{{"bluesky", "другой"}, {"mastodon", "для Mastodon"}}));
  // The same address is no new round; columns change without touching them.
  EXPECT_FALSE(round.UrlEdited("http://blog.example/a"));
  round.SetServices({});
  EXPECT_EQ(round.Edited().size(), 2u);
  round.ForgetEditedText("bluesky");
  round.ForgetEditedText("telegram");
  EXPECT_EQ(round.Edited(), (PostRound::EditedTexts{{"mastodon", "для Mastodon"}}));
  EXPECT_TRUE(round.UrlEdited("http://blog.example/b"));
  EXPECT_TRUE(round.Edited().empty());
  round.SetEditedText("vk", "x");
  round.Restore("http://blog.example/c", {});
  EXPECT_TRUE(round.Edited().empty());
}

TEST(PostRound, AServiceThatCannotBeOpenedIsPassedOverUntilItCanOrTheRoundChanges) {
  PostRound round;
  round.UrlEdited("http://blog.example/a");
  round.Mark(IndexOf("memori"));
  round.CannotOpen(IndexOf("moemesto"));
  EXPECT_EQ(round.OpenNext(), IndexOf("toodoo"));
  EXPECT_TRUE(round.IsUnopenable(IndexOf("moemesto")));
  EXPECT_FALSE(round.IsMarked(IndexOf("moemesto")));
  // Fixed: it comes next again.
  round.Openable(IndexOf("moemesto"));
  EXPECT_EQ(round.NextUnmarked(), IndexOf("moemesto"));
  // Opened at last by its button: marked, and no longer unopenable.
  round.CannotOpen(IndexOf("moemesto"));
  round.Mark(IndexOf("moemesto"));
  EXPECT_FALSE(round.IsUnopenable(IndexOf("moemesto")));
  // The same address again keeps it passed over; a new round or a restored
  // one tries it again.
  round.CannotOpen(IndexOf("toodoo"));
  EXPECT_FALSE(round.UrlEdited("http://blog.example/a"));
  EXPECT_EQ(round.NextUnmarked(), IndexOf("myscoop"));
  EXPECT_TRUE(round.UrlEdited("http://blog.example/b"));
  EXPECT_EQ(round.NextUnmarked(), IndexOf("memori"));
  round.CannotOpen(IndexOf("memori"));
  round.Restore("http://blog.example/b", {});
  EXPECT_EQ(round.NextUnmarked(), IndexOf("memori"));
}

}  // namespace
}  // namespace quillbay
