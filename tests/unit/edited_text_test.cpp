// A text the user wrote for one network in place of its template: what goes
// out, counted by that network's own rule as its server counts it, never cut,
// and stopped with a plain reason when it is over the limit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "networks/bluesky/bluesky_network.h"
#include "networks/mastodon/mastodon_network.h"
#include "networks/registry.h"
#include "networks/telegram/telegram_network.h"
#include "networks/vk/vk_network.h"
#include "publishing/text_links.h"
#include "support/shipped_service.h"

namespace quillbay {
namespace {

using test::ShippedService;

const PostTexts kTexts{"https://blog.example/2027/01/пост.html", "Заголовок записи",
                       "Описание записи", "блог, заметки"};

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

NetworkPost Edited(std::string_view id, std::string_view text) {
  const Network* network = NetworkOf(id);
  if (!network) throw std::logic_error("no network " + std::string(id));
  return network->MakeEditedPost(ShippedService(id), kTexts, text);
}

// Texts a blogger types, and what each network counts of them.
constexpr std::string_view kThumbsUp = "\U0001F44D\U0001F3FD";  // with a skin tone
constexpr std::string_view kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // joined by ZWJ
constexpr std::string_view kAccented = "e\u0301";  // e and a combining acute

struct Typed {
  const char* what;
  std::string text;
  std::size_t graphemes;   // Bluesky
  std::size_t bytes;       // Bluesky's second limit
  std::size_t mastodon;    // graphemes, an address as 23
  std::size_t utf16;       // Telegram, of the parsed text
  std::size_t codePoints;  // ВКонтакте
};

const std::vector<Typed>& TypedTexts() {
  static const std::vector<Typed> typed = {
      {"a skin-tone emoji", std::string(kThumbsUp), 1, 8, 1, 4, 2},
      {"a ZWJ family", std::string(kFamily), 1, 18, 1, 8, 5},
      {"a combining mark", std::string(kAccented), 1, 3, 1, 2, 2},
      {"Cyrillic", "Привет, мир", 11, 20, 11, 11, 11},
      {"an address", "см. https://blog.example/очень/длинный/путь?a=1.", 48, 66, 28, 48, 48},
      {"markup typed as text", "<b>жирный</b> & &amp;", 21, 27, 21, 21, 21},
      {"lines", "раз\nдва", 7, 13, 7, 7, 7},
  };
  return typed;
}

TEST(EditedText, EachNetworkCountsTheTypedTextByItsOwnRule) {
  for (const Typed& t : TypedTexts()) {
    SCOPED_TRACE(t.what);
    const NetworkPost bluesky = Edited("bluesky", t.text);
    EXPECT_EQ(bluesky.counted, t.graphemes);
    EXPECT_EQ(dynamic_cast<const BlueskyOwnPost&>(*bluesky.own).post.bytes, t.bytes);
    EXPECT_EQ(Edited("mastodon", t.text).counted, t.mastodon);
    EXPECT_EQ(Edited("telegram", t.text).counted, t.utf16);
    EXPECT_EQ(Edited("vk", t.text).counted, t.codePoints);
    for (const std::string_view id : {"bluesky", "mastodon", "telegram", "vk"}) {
      SCOPED_TRACE(id);
      const NetworkPost post = Edited(id, t.text);
      EXPECT_TRUE(post.CanGo()) << post.problems.front();
      // What the user reads back is what was typed, whatever markup goes out.
      EXPECT_EQ(NetworkOf(id)->ShownText(post), t.text);
      EXPECT_EQ(post.texts.url, kTexts.url);
      EXPECT_EQ(post.texts.title, kTexts.title);
    }
  }
}

// One unit over each limit: the text stays as typed and does not go, and
// the reason names the count and the limit.
TEST(EditedText, OneOverTheLimitIsNotCutAndDoesNotGo) {
  struct Case {
    const char* id;
    std::string fits;
    std::string over;
    const char* reason;
  };
  const std::string address = " https://blog.example/" + std::string(200, 'x');
  const Case cases[] = {
      {"bluesky", Repeat(kThumbsUp, 300), Repeat(kThumbsUp, 301),
       "Текст длиннее, чем допускает Bluesky: 301 знак при пределе 300. Сократите текст"},
      // 166 families are 2988 bytes, 167 are 3006: the bytes bind first.
      {"bluesky", Repeat(kFamily, 166), Repeat(kFamily, 167),
       "Текст длиннее, чем допускает Bluesky: 3006 байт при пределе 3000. Сократите текст"},
      {"mastodon", Repeat("ж", 500), Repeat("ж", 501),
       "Текст длиннее, чем допускает сервер Mastodon: 501 знак при пределе 500. Сократите "
       "текст"},
      // The address is 23 however long it is.
      {"mastodon", Repeat("ж", 476) + address, Repeat("ж", 477) + address,
       "Текст длиннее, чем допускает сервер Mastodon: 501 знак при пределе 500. Сократите "
       "текст"},
      {"telegram", Repeat("\U0001F600", 2048), Repeat("\U0001F600", 2048) + "a",
       "Текст длиннее, чем допускает Telegram: 4097 знаков при пределе 4096. Сократите текст"},
      // Each "<" goes out as "&lt;", and Telegram counts the one it shows.
      {"telegram", Repeat("<", 4096), Repeat("<", 4097),
       "Текст длиннее, чем допускает Telegram: 4097 знаков при пределе 4096. Сократите текст"},
      {"vk", Repeat(kThumbsUp, 8192), Repeat(kThumbsUp, 8192) + "a",
       "Текст длиннее, чем допускает ВКонтакте: 16385 знаков при пределе 16384. Сократите "
       "текст"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const NetworkPost fits = Edited(c.id, c.fits);
    EXPECT_TRUE(fits.CanGo());
    EXPECT_LE(fits.counted, fits.limit);
    const NetworkPost over = Edited(c.id, c.over);
    EXPECT_FALSE(over.CanGo());
    EXPECT_EQ(over.problems, std::vector<std::string>{c.reason});
    EXPECT_EQ(NetworkOf(c.id)->ShownText(over), c.over);
  }
}

TEST(EditedText, AnEmptyTextDoesNotGoOnAnyNetwork) {
  for (const std::string_view id : {"bluesky", "mastodon", "telegram", "vk"})
    for (const std::string_view text : {"", " \n\t "}) {
      const NetworkPost post = Edited(id, text);
      EXPECT_EQ(post.problems, std::vector<std::string>{"Текст пуст. Напишите текст или верните "
                                                        "прежний кнопкой «как было»"})
          << id;
    }
}

TEST(EditedText, MastodonCountsAddressesByTheServersFigures) {
  const std::string text =
      "Новое: https://blog.example/" + std::string(80, 'p') + " и http://a.b/c";
  const NetworkPost post =
      MastodonNetwork::MakeEditedStatus(kTexts, text, {1000, 30}, MastodonVisibility::kUnlisted);
  EXPECT_EQ(post.counted, 7u + 30 + 3 + 30);
  EXPECT_EQ(post.limit, 1000u);
  EXPECT_EQ(post.text, text);
  const auto& own = dynamic_cast<const MastodonOwnPost&>(*post.own);
  EXPECT_EQ(own.visibility, MastodonVisibility::kUnlisted);
  EXPECT_FALSE(
      MastodonNetwork::MakeEditedStatus(kTexts, std::string(101, 'a'), {100, 23}, {}).CanGo());
}

// The record holds the text as typed, a facet over the exact bytes of every
// address and hashtag in it, and the card of the four texts.
TEST(EditedText, BlueskyFacetsCoverTheAddressesAndHashtagsTypedByTheirBytes) {
  const std::string text =
      "Новая запись https://blog.example/путь?a=1. #блог и #c_plus, (#нет) #2026 x#no";
  const NetworkPost post = Edited("bluesky", text);
  const BlueskyPost& built = dynamic_cast<const BlueskyOwnPost&>(*post.own).post;
  ASSERT_EQ(built.facets.size(), 3u);
  const struct {
    PostFacet::Kind kind;
    std::size_t start, end;
    const char* value;
  } expected[] = {{PostFacet::Kind::kLink, 24, 57, "https://blog.example/путь?a=1"},
                  {PostFacet::Kind::kTag, 59, 68, "блог"},
                  {PostFacet::Kind::kTag, 72, 79, "c_plus"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].value);
    EXPECT_EQ(built.facets[i].kind, expected[i].kind);
    EXPECT_EQ(built.facets[i].byteStart, expected[i].start);
    EXPECT_EQ(built.facets[i].byteEnd, expected[i].end);
    EXPECT_EQ(built.facets[i].value, expected[i].value);
    EXPECT_EQ(
        text.substr(expected[i].start, expected[i].end - expected[i].start),
        (expected[i].kind == PostFacet::Kind::kTag ? "#" : "") + std::string(expected[i].value));
  }
  EXPECT_TRUE(built.tags.empty());

  const auto record = nlohmann::json::parse(PostRecordJson(built, "2027-01-04T05:00:00.000Z", {}));
  EXPECT_EQ(record["text"], text);
  EXPECT_EQ(record["facets"][0]["index"]["byteStart"], 24);
  EXPECT_EQ(record["facets"][2]["features"][0]["tag"], "c_plus");
  EXPECT_EQ(record["embed"]["external"]["uri"], kTexts.url);
  EXPECT_EQ(record["embed"]["external"]["title"], kTexts.title);
  EXPECT_EQ(record["embed"]["external"]["description"], kTexts.description);

  // A tag longer than the record allows stays text, without a facet.
  const NetworkPost longTag = Edited("bluesky", "#" + std::string(65, 'a') + " #ok");
  const auto& facets = dynamic_cast<const BlueskyOwnPost&>(*longTag.own).post.facets;
  ASSERT_EQ(facets.size(), 1u);
  EXPECT_EQ(facets[0].value, "ok");
}

// What the user typed is text on the channel: the markup sent escapes it,
// links its addresses and, as the template does, makes a first line that
// is the title bold.
TEST(EditedText, TelegramSendsTheTypedTextEscapedWithItsAddressesLinked) {
  struct Case {
    std::string typed;
    std::string html;
  };
  const Case cases[] = {
      {"Заголовок записи\n<b>не жирный</b> & &amp; https://blog.example/a?x=1&y=2.",
       "<b>Заголовок записи</b>\n&lt;b&gt;не жирный&lt;/b&gt; &amp; &amp;amp; "
       "<a href=\"https://blog.example/a?x=1&amp;y=2\">https://blog.example/a?x=1&amp;y=2</a>."},
      // The title further on, or only begun, is text like the rest.
      {"Смотрите: Заголовок записи", "Смотрите: Заголовок записи"},
      {"Заголовок записиX", "Заголовок записиX"},
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"  Заголовок записи  \n", "<b>Заголовок записи</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const NetworkPost post = Edited("telegram", c.typed);
    EXPECT_EQ(post.text, c.html);
    const auto& own = dynamic_cast<const TelegramOwnPost&>(*post.own).post;
    EXPECT_EQ(own.html, c.html);
    EXPECT_EQ(own.previewUrl, kTexts.url);
    const auto plain = TelegramPlainText(c.html);
    ASSERT_TRUE(plain);
    EXPECT_EQ(post.counted, Utf16Length(*plain));
    EXPECT_EQ(NetworkOf("telegram")->ShownText(post), *plain);
  }
}

TEST(EditedText, VkPostsTheTextAsTypedWithThePostsLink) {
  const NetworkPost post = Edited("vk", "Своими словами <b> & #тег");
  const VkPost& built = dynamic_cast<const VkOwnPost&>(*post.own).post;
  EXPECT_EQ(built.message, "Своими словами <b> & #тег");
  EXPECT_EQ(built.link, kTexts.url);
}

TEST(TextLinks, FindsAddressesAndHashtagsAsTheNetworksDo) {
  struct Case {
    std::string text;
    std::vector<TextSpan> addresses;
    std::vector<TextSpan> hashtags;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"HTTPS://A.B/c, http://x.y", {{0, 13}, {15, 25}}, {}},
      {"nothttp://a.b https:// (http://a.b)", {{24, 34}}, {}},
      {"#a #b. #1 a#b #c#d #", {}, {{0, 2}, {3, 5}}},
      {"\n#тег\t#x_1", {}, {{1, 8}, {9, 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WebAddressesIn(c.text), c.addresses);
    EXPECT_EQ(HashtagsIn(c.text), c.hashtags);
  }
}

}  // namespace
}  // namespace quillbay
