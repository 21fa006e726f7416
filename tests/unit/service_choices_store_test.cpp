// The shown and hidden services, the Mastodon server and the blog's address in
// the settings file.
#include "profile/service_choices_store.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

TEST(ServiceChoicesStore, KeepsTheChoicesBesideTheOtherSections) {
  const std::string file = test::MakeTempDir("choices") + "/Quillbay/settings.ini";
  const ServiceChoicesStore store(file);
  EXPECT_EQ(store.Load().choices, ServiceChoices{});
  ASSERT_TRUE(store.Save({{"facebook", "memori"}, "mastodon.social"}));
  test::WriteBytes(file, "[Name]\nValue=Анна\n" + test::ReadBytes(file));
  const ServiceChoices choices{
      {"x"}, "social.example:8443", {}, "https://blog.example/#и?a=1;b", true, true};
  ASSERT_TRUE(store.Save(choices));
  const std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Services]\nHidden=x\nMastodonInstance=social.example:8443\n"),
            std::string::npos)
      << text;
  const auto loaded = store.Load();
  EXPECT_EQ(loaded.choices, choices);
  EXPECT_TRUE(loaded.notes.empty());
}

TEST(ServiceChoicesStore, PassesOverWhatIsNoIdAServerThatIsNoHostNameAndABlogThatIsNoAddress) {
  struct Case {
    const char* text;
    ServiceChoices choices;
    std::size_t notes;
  };
  const Case cases[] = {
      {"[Services]\nHidden=vk,no-such-service\n", {{"vk", "no-such-service"}, ""}, 0},
      {"[Services]\nHidden=vk,Big Id,,x\n", {{"vk", "x"}, ""}, 1},
      {"[Services]\nMastodonInstance=evil.example/x?y\n", {{}, ""}, 1},
      {"[Services]\nMastodonInstance=a b\n", {{}, ""}, 1},
      {"[Services]\nMastodonInstance=\n", {{}, ""}, 0},
      {"[Services]\nHidden=x,abcdefghijklmnopqrstuvwxyz0123456\n", {{"x"}, ""}, 1},
      {"[Services]\nBlogAddress=http://blog.example:8080/me\n",
       {{}, "", {}, "http://blog.example:8080/me"},
       0},
      {"[Services]\nBlogAddress=blog.example\n", {}, 1},
      {"[Services]\nBlogAddress=javascript:alert(1)\n", {}, 1},
      {"[Services]\nBlogAddress=https:///path\n", {}, 1},
      {"[Services]\nBlogAddress=https://blog.example/a b\n", {}, 1},
      {"[Services]\nBlogAddress=https://user@blog.example/\n", {}, 1},
      {"[Services]\nWatchBlog=1\nWatchOffered=1\n", {{}, "", {}, "", true, true}, 0},
      {"[Services]\nWatchBlog=0\nWatchOffered=1\n", {{}, "", {}, "", false, true}, 0},
      {"[Services]\nWatchBlog=yes\n", {}, 0},
  };
  const std::string file = test::MakeTempDir("choices") + "/settings.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteBytes(file, c.text);
    const auto loaded = ServiceChoicesStore(file).Load();
    EXPECT_EQ(loaded.choices, c.choices);
    EXPECT_EQ(loaded.notes.size(), c.notes);
  }
}

}  // namespace
}  // namespace quillbay
