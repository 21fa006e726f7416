// The connected Telegram channel in the settings file: kept beside the
// Bluesky account and taken out without touching it; an entry edited into
// another shape is passed over with a note.
#include "networks/telegram/telegram_channel_store.h"

#include <gtest/gtest.h>

#include "support/account_store.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

TEST(TelegramChannelStore, KeepsTheChannelBesideTheBlueskyAccountAndTakesItOut) {
  const std::string file = test::MakeTempDir("channel") + "/Quillbay/settings.ini";
  const TelegramChannelStore store(file);
  EXPECT_FALSE(store.Load().channel);
  ASSERT_TRUE(AccountStore(file).Save(KeptAccount{"anna.bsky.social", "https://bsky.social"}));
  ASSERT_TRUE(store.Save(std::string("@quillbay_news")));
  std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("TelegramChannel=@quillbay_news\n"), std::string::npos) << text;
  EXPECT_EQ(store.Load().channel, "@quillbay_news");
  EXPECT_TRUE(AccountStore(file).Load().bluesky);

  ASSERT_TRUE(store.Save(std::string("-1001000000003")));
  EXPECT_EQ(store.Load().channel, "-1001000000003");
  ASSERT_TRUE(store.Save(std::nullopt));
  text = test::ReadBytes(file);
  EXPECT_EQ(text.find("Telegram"), std::string::npos) << text;
  EXPECT_FALSE(store.Load().channel);
  EXPECT_EQ(AccountStore(file).Load().bluesky,
            (KeptAccount{"anna.bsky.social", "https://bsky.social"}));

  // Taking the Bluesky account out leaves the channel.
  ASSERT_TRUE(store.Save(std::string("@quillbay_news")));
  ASSERT_TRUE(AccountStore(file).Save(std::nullopt));
  EXPECT_EQ(store.Load().channel, "@quillbay_news");
}

TEST(TelegramChannelStore, PassesOverAChannelEditedIntoSomethingElse) {
  struct Case {
    const char* text;
    const char* channel;  // nullptr: none
    std::size_t notes;
  };
  const Case cases[] = {
      {"[Accounts]\nTelegramChannel=@quillbay_news\n", "@quillbay_news", 0},
      {"[Accounts]\nTelegramChannel=-1001000000003\n", "-1001000000003", 0},
      {"[Accounts]\nTelegramChannel=\n", nullptr, 0},
      {"[Accounts]\nTelegramChannel=quillbay_news\n", nullptr, 1},
      {"[Accounts]\nTelegramChannel=@abc\n", nullptr, 1},
      {"[Accounts]\nTelegramChannel=@кириллица\n", nullptr, 1},
      {"[Accounts]\nTelegramChannel=-0100\n", nullptr, 1},
      {"[Accounts]\nTelegramChannel=https://t.me/quillbay_news\n", nullptr, 1},
  };
  const std::string file = test::MakeTempDir("channel") + "/settings.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteBytes(file, c.text);
    const auto loaded = TelegramChannelStore(file).Load();
    EXPECT_EQ(loaded.channel, c.channel ? std::optional<std::string>(c.channel) : std::nullopt);
    EXPECT_EQ(loaded.notes.size(), c.notes);
  }
}

}  // namespace
}  // namespace quillbay
