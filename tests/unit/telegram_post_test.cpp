// The Telegram channel post: the exact HTML sent, its length as Telegram
// counts it once the markup is parsed, the channel as typed, the bot token's
// form and the readers' refusals.
#include "networks/telegram/telegram_post.h"

#include <gtest/gtest.h>

#include "networks/telegram/telegram_answers.h"
#include "networks/telegram/telegram_channel.h"

namespace quillbay {
namespace {

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

TEST(TelegramPost, EscapesEveryTextAndMarksTheTitleBoldAndTheAddressALink) {
  const PostTexts texts{"https://blog.example/a?x=1&y=\"2\"", "Теги <b> & \"кавычки\" 'да'",
                        "Описание < > &amp;", "c++, мой блог"};
  const TelegramPost post = BuildTelegramPost(texts);
  EXPECT_EQ(post.html,
            "<b>Теги &lt;b&gt; &amp; &quot;кавычки&quot; &#39;да&#39;</b>\n\n"
            "Описание &lt; &gt; &amp;amp;\n\n"
            "<a href=\"https://blog.example/a?x=1&amp;y=&quot;2&quot;\">"
            "https://blog.example/a?x=1&amp;y=&quot;2&quot;</a>\n\n"
            "#c #мойблог");
  EXPECT_EQ(TelegramPlainText(post.html),
            "Теги <b> & \"кавычки\" 'да'\n\nОписание < > &amp;\n\n"
            "https://blog.example/a?x=1&y=\"2\"\n\n#c #мойблог");
  EXPECT_EQ(post.length, Utf16Length(*TelegramPlainText(post.html)));
  EXPECT_EQ(post.previewUrl, "https://blog.example/a?x=1&y=\"2\"");
  EXPECT_TRUE(post.Fits());

  const TelegramPost bare = BuildTelegramPost({"", "Только заголовок", "", ""});
  EXPECT_EQ(bare.html, "<b>Только заголовок</b>");
  EXPECT_TRUE(bare.previewUrl.empty());
}

TEST(TelegramPost, CountsWhatTheMarkupLeavesAndStopsAtOver4096) {
  // 4096 characters of text once parsed fit however long the markup is.
  const std::string title = Repeat("я", 4096 - 2 - 19);
  const TelegramPost exact = BuildTelegramPost({"https://a.example/x", title, "", ""});
  EXPECT_EQ(exact.length, 4096u);
  EXPECT_GT(exact.html.size(), 4096u);
  EXPECT_TRUE(exact.Fits());

  const TelegramPost over = BuildTelegramPost({"https://a.example/x", title + "я", "", ""});
  EXPECT_EQ(over.length, 4097u);
  EXPECT_FALSE(over.Fits());

  // An emoji outside the basic plane is two UTF-16 units, as Telegram counts.
  EXPECT_EQ(Utf16Length("a\xF0\x9F\x98\x80я"), 4u);

  // A long description is shortened to fit; the title stays whole.
  const TelegramPost shortened =
      BuildTelegramPost({"https://a.example/x", "Заголовок", Repeat("слово ", 1000), "тег"});
  EXPECT_LE(shortened.length, 4096u);
  EXPECT_GE(shortened.length, 4080u);
  EXPECT_NE(shortened.html.find("…"), std::string::npos);
  EXPECT_EQ(shortened.html.rfind("<b>Заголовок</b>", 0), 0u);
}

TEST(TelegramPost, ReadsMarkupAsTelegramsHtmlModeDoesOrRefusesIt) {
  struct Case {
    const char* html;
    std::optional<std::string> plain;
  };
  const Case cases[] = {
      {"<b>a</b> <i>b</i> <a href=\"https://x\">c</a>", "a b c"},
      {"&lt;&gt;&amp;&quot;&#39;&#x44F;", "<>&\"'я"},
      {"<B>a</B>", "a"},
      {"<b>a", std::nullopt},
      {"<b><i>a</b></i>", std::nullopt},
      {"<div>a</div>", std::nullopt},
      {"a & b", std::nullopt},
      {"&nbsp;", std::nullopt},
      {"&#0;", std::nullopt},
      {"a < b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TelegramPlainText(c.html), c.plain) << c.html;
}

TEST(TelegramChannel, TakesANameOrAnIdAndABotTokensForm) {
  struct Case {
    const char* typed;
    std::optional<std::string> channel;
  };
  const Case cases[] = {
      {"@quillbay_news", "@quillbay_news"},
      {"quillbay_news", "@quillbay_news"},
      {"https://t.me/quillbay_news/", "@quillbay_news"},
      {" -1001000000001 ", "-1001000000001"},
      {"@abc", std::nullopt},
      {"@quillbay news", std::nullopt},
      {"-0100", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedChannel(c.typed), c.channel) << c.typed;
  EXPECT_TRUE(IsBotToken("123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab"));
  EXPECT_FALSE(IsBotToken("123456:short"));
  EXPECT_FALSE(IsBotToken("abc:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab"));
  EXPECT_FALSE(IsBotToken("123456:ABCdefGHIjklMNOpqrSTUvwxYZ01234567/../x"));
  EXPECT_EQ(TelegramPostLink("quillbay_news", 42), "https://t.me/quillbay_news/42");
  EXPECT_EQ(TelegramPostLink("", 42), "");
}

TEST(TelegramAnswers, RefuseFieldsOfTheWrongTypeOrForm) {
  EXPECT_TRUE(ReadTelegramBot(R"({"ok":true,"result":{"id":7,"is_bot":true,"username":"x_bot"}})"));
  EXPECT_FALSE(
      ReadTelegramBot(R"({"ok":true,"result":{"id":7,"is_bot":false,"username":"x_bot"}})"));
  EXPECT_FALSE(
      ReadTelegramBot(R"({"ok":false,"result":{"id":7,"is_bot":true,"username":"x_bot"}})"));
  const auto message = ReadTelegramMessage(
      R"({"ok":true,"result":{"message_id":5,"chat":{"id":-100,"type":"channel","username":"some_name"}}})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->messageId, 5);
  EXPECT_EQ(message->chatUsername, "some_name");
  EXPECT_FALSE(ReadTelegramMessage(
      R"({"ok":true,"result":{"message_id":5,"chat":{"id":-100,"username":"../evil"}}})"));
  EXPECT_FALSE(
      ReadTelegramMessage(R"({"ok":true,"result":{"message_id":"5","chat":{"id":-100}}})"));
  const auto member = ReadTelegramMember(
      R"({"ok":true,"result":{"status":"administrator","can_post_messages":false}})");
  ASSERT_TRUE(member);
  EXPECT_FALSE(member->canPost);
  EXPECT_FALSE(ReadTelegramMember(R"({"ok":true,"result":{"status":"owner"}})"));
  const auto failure = ReadTelegramFailure(
      R"({"ok":false,"error_code":429,"description":"Too Many Requests: retry after 5","parameters":{"retry_after":5}})");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, 429);
  EXPECT_EQ(failure->retryAfter, 5);
  EXPECT_FALSE(ReadTelegramFailure(R"({"ok":true,"result":{}})"));
}

}  // namespace
}  // namespace quillbay
