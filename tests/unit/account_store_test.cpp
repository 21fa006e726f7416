// The connected account's handle and server in the settings file.
#include "support/account_store.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

TEST(AccountStore, KeepsTheAccountBesideTheOtherSectionsAndTakesItOut) {
  const std::string file = test::MakeTempDir("accounts") + "/Quillbay/settings.ini";
  const AccountStore store(file);
  EXPECT_FALSE(store.Load().bluesky);
  ASSERT_TRUE(store.Save(KeptAccount{"anna.bsky.social", "https://bsky.social"}));
  test::WriteBytes(file, "[Name]\nValue=Анна\n" + test::ReadBytes(file));
  ASSERT_TRUE(store.Save(KeptAccount{"anna.example.com", "http://127.0.0.1:2583"}));
  std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Accounts]\nBlueskyHandle=anna.example.com\n"
                      "BlueskyServer=http://127.0.0.1:2583\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(store.Load().bluesky, (KeptAccount{"anna.example.com", "http://127.0.0.1:2583"}));

  ASSERT_TRUE(store.Save(std::nullopt));
  text = test::ReadBytes(file);
  EXPECT_EQ(text.find("Bluesky"), std::string::npos) << text;
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_FALSE(store.Load().bluesky);
}

TEST(AccountStore, PassesOverAnAccountEditedIntoSomethingElse) {
  struct Case {
    const char* text;
    bool kept;
    std::size_t notes;
  };
  const Case cases[] = {
      {"[Accounts]\nBlueskyHandle=a.example\nBlueskyServer=https://pds.example\n", true, 0},
      {"[Accounts]\nBlueskyHandle=\n", false, 0},
      {"[Accounts]\nBlueskyHandle=a b.example\nBlueskyServer=https://pds.example\n", false, 1},
      {"[Accounts]\nBlueskyHandle=a.example\nBlueskyServer=ftp://pds.example\n", false, 1},
      {"[Accounts]\nBlueskyHandle=a.example\n", false, 1},
      // The Mastodon account is read on its own.
      {"[Accounts]\nBlueskyHandle=a.example\nBlueskyServer=https://pds.example\n"
       "MastodonName=a b@m.example\nMastodonServer=https://m.example\n",
       true, 1},
  };
  const std::string file = test::MakeTempDir("accounts") + "/settings.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteBytes(file, c.text);
    const auto loaded = AccountStore(file).Load();
    EXPECT_EQ(loaded.bluesky.has_value(), c.kept);
    EXPECT_EQ(loaded.notes.size(), c.notes);
  }
}

TEST(AccountStore, KeepsTheMastodonAccountApartAndAVisibilityForEachAccount) {
  const std::string file = test::MakeTempDir("accounts") + "/settings.ini";
  const AccountStore store(file);
  const KeptAccount anna{"anna@127.0.0.1:8443", "http://127.0.0.1:8443"};
  const KeptAccount boris{"boris_2@mastodon.social", "https://mastodon.social"};
  ASSERT_TRUE(store.Save(KeptAccount{"anna.bsky.social", "https://bsky.social"}));
  ASSERT_TRUE(store.SaveMastodon(anna));
  EXPECT_EQ(store.Load().mastodon, anna);
  EXPECT_FALSE(store.MastodonVisibility(anna));
  ASSERT_TRUE(store.SaveMastodonVisibility(anna, "private"));
  ASSERT_TRUE(store.SaveMastodonVisibility(boris, "unlisted"));
  EXPECT_FALSE(store.SaveMastodonVisibility(boris, "direct")) << "not a choice of the preview";
  EXPECT_EQ(store.MastodonVisibility(anna), "private");
  EXPECT_EQ(store.MastodonVisibility(boris), "unlisted");

  // Each network's account goes without touching the other's.
  ASSERT_TRUE(store.Save(std::nullopt));
  EXPECT_EQ(store.Load().mastodon, anna);
  ASSERT_TRUE(store.SaveMastodon(std::nullopt));
  ASSERT_TRUE(store.Save(KeptAccount{"anna.bsky.social", "https://bsky.social"}));
  const auto loaded = store.Load();
  EXPECT_FALSE(loaded.mastodon);
  EXPECT_TRUE(loaded.bluesky);
  EXPECT_TRUE(loaded.notes.empty());
  // A choice outlives a sign-out: the same account finds it again.
  EXPECT_EQ(store.MastodonVisibility(anna), "private");
  EXPECT_EQ(test::ReadBytes(file).find("anna@"), std::string::npos)
      << "the key carries no raw characters of the file's syntax";
}

TEST(AccountStore, KeepsEachMastodonServersLimitsUnderItsHost) {
  const std::string file = test::MakeTempDir("accounts") + "/settings.ini";
  const AccountStore store(file);
  EXPECT_FALSE(store.MastodonServerLimits("mastodon.social"));
  ASSERT_TRUE(store.SaveMastodonServerLimits("mastodon.social", {500, 23}));
  ASSERT_TRUE(store.SaveMastodonServerLimits("127.0.0.1:8443", {5000, 10}));
  const auto social = store.MastodonServerLimits("Mastodon.Social");
  ASSERT_TRUE(social) << "the same host in another case";
  EXPECT_EQ(social->maxCharacters, 500u);
  EXPECT_EQ(social->charactersPerUrl, 23u);
  const auto local = store.MastodonServerLimits("127.0.0.1:8443");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->maxCharacters, 5000u);
  EXPECT_EQ(local->charactersPerUrl, 10u);
  EXPECT_FALSE(store.MastodonServerLimits("127.0.0.1:8444"));
  const std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("[MastodonLimits]\nmastodon.social=500 23\n127.0.0.1_3A8443=5000 10\n"),
            std::string::npos)
      << text;

  // A figure edited into something else is no figure.
  for (const char* edited : {"500", "500 x", "-5 23", "500  23", "12345678 23", "500 23 1"}) {
    test::WriteBytes(file, std::string("[MastodonLimits]\nmastodon.social=") + edited + "\n");
    EXPECT_FALSE(store.MastodonServerLimits("mastodon.social")) << edited;
  }
}

}  // namespace
}  // namespace quillbay
