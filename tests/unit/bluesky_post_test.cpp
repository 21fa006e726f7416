// The Bluesky post made from the post's texts: grapheme counts, the text as
// the share page composes it, shortening, facets' byte ranges, record tags,
// the record's JSON and record keys.
#include "networks/bluesky/bluesky_post.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "networks/bluesky/record_key.h"
#include "publishing/graphemes.h"
#include "services/catalogue_reading.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

using nlohmann::json;

CatalogueService ShippedBluesky() {
  const CatalogueReading reading = LoadServiceCatalogues("/nonexistent/services.json");
  for (const CatalogueService& service : reading.services)
    if (service.id == "bluesky") return service;
  ADD_FAILURE() << "no bluesky in the shipped catalogue";
  return {};
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Every facet covers exactly the address or "#" and its tag.
void ExpectFacetsCoverTheirText(const BlueskyPost& post) {
  for (const PostFacet& facet : post.facets) {
    ASSERT_LE(facet.byteEnd, post.text.size());
    ASSERT_LT(facet.byteStart, facet.byteEnd);
    const std::string covered = post.text.substr(facet.byteStart, facet.byteEnd - facet.byteStart);
    if (facet.kind == PostFacet::Kind::kLink)
      EXPECT_EQ(covered, facet.value);
    else
      EXPECT_EQ(covered, "#" + facet.value);
  }
}

TEST(Graphemes, CountsUserPerceivedCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t graphemes;
  };
  const Case cases[] = {
      {"nothing", "", 0},
      {"ASCII", "abc", 3},
      {"Cyrillic, two bytes a letter", "Привет", 6},
      {"an emoji with a skin-tone modifier", "👍🏽", 1},
      {"a joined family", "👨‍👩‍👧", 1},
      {"a letter with two combining marks", "e\u0301\u0323", 1},
      {"a flag", "🇷🇺", 1},
      {"CR LF", "\r\n", 1},
      {"a mix", "Да 👍🏽!", 5},
      {"a stray byte counts as one",
       std::string("a\xFF"
                   "b"),
       3},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphemeCount(c.text), c.graphemes) << c.what;
}

TEST(Graphemes, FirstGraphemesKeepsClustersWhole) {
  EXPECT_EQ(FirstGraphemes("👍🏽👨‍👩‍👧x", 2), "👍🏽👨‍👩‍👧");
  EXPECT_EQ(FirstGraphemes("e\u0301f", 1), "e\u0301");
  EXPECT_EQ(FirstGraphemes("ab", 5), "ab");
  EXPECT_EQ(FirstGraphemes("ab", 0), "");
}

TEST(BlueskyPost, TextIsTheSharePagesCompositionWithFacetsOverAddressAndHashtags) {
  const CatalogueService bluesky = ShippedBluesky();
  const PostTexts texts{"https://blog.example/путь?a=1&b=2#часть%20x", "Заголовок поста",
                        "Короткое описание", "мой блог, C++, 日本, ,  кот  "};
  const BlueskyPost post = BuildBlueskyPost(bluesky, texts);

  EXPECT_EQ(post.text, ComposeShareText(bluesky, texts));
  EXPECT_EQ(post.text,
            "Заголовок поста\n\nКороткое описание\n\nhttps://blog.example/путь?a=1&b=2#часть%20x"
            "\n\n#мойблог #C #日本 #кот");
  EXPECT_TRUE(post.Fits());
  EXPECT_EQ(post.bytes, post.text.size());
  EXPECT_EQ(post.graphemes, GraphemeCount(post.text));
  ASSERT_EQ(post.facets.size(), 5u);
  EXPECT_EQ(post.facets[0].kind, PostFacet::Kind::kLink);
  EXPECT_EQ(post.facets[0].value, texts.url);
  std::vector<std::string> tags;
  for (std::size_t i = 1; i < post.facets.size(); ++i) {
    EXPECT_EQ(post.facets[i].kind, PostFacet::Kind::kTag);
    tags.push_back(post.facets[i].value);
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"мойблог", "C", "日本", "кот"}));
  ExpectFacetsCoverTheirText(post);
  EXPECT_TRUE(post.tags.empty());
}

TEST(BlueskyPost, TheAddressFacetIsTheAddressEvenWhenTheDescriptionQuotesIt) {
  const PostTexts texts{"https://a.example/x", "Title", "see https://a.example/x here", "t"};
  const BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);
  ASSERT_FALSE(post.facets.empty());
  EXPECT_EQ(post.facets[0].byteStart, post.text.rfind(texts.url));
  EXPECT_GT(post.facets[0].byteStart, post.text.find(texts.url));
  ExpectFacetsCoverTheirText(post);
}

TEST(BlueskyPost, LongDescriptionIsShortenedAtAWordBoundaryToThreeHundredGraphemes) {
  // Emoji with modifiers, letters with combining marks and Cyrillic words:
  // far more code points and bytes than graphemes.
  const std::string words = Repeat("слово 👍🏽 e\u0301\u0323 👨‍👩‍👧 ", 60);
  const PostTexts texts{"https://blog.example/p?x=1&y=%D0%B0", "Заголовок", words, "тег один, два"};
  const BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);

  EXPECT_TRUE(post.Fits());
  EXPECT_LE(post.graphemes, kPostGraphemeLimit);
  EXPECT_GT(post.graphemes, kPostGraphemeLimit - 20) << "shortened far more than needed";
  EXPECT_EQ(post.graphemes, GraphemeCount(post.text));
  const std::size_t cut = post.text.find("…");
  ASSERT_NE(cut, std::string::npos);
  // The description ends at a whole word of the original, then "…".
  const std::size_t start = post.text.find("\n\n") + 2;
  const std::string kept = post.text.substr(start, cut - start);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(words.rfind(kept, 0), 0u);
  EXPECT_EQ(words[kept.size()], ' ');
  EXPECT_NE(post.text.find("#тегодин #два"), std::string::npos);
  EXPECT_TRUE(post.tags.empty());
  ExpectFacetsCoverTheirText(post);
}

TEST(BlueskyPost, TheByteCapShortensTooWhenGraphemesAreHeavy) {
  // 11 bytes a grapheme: 290 of them are within 300 graphemes but over 3000 bytes.
  const std::string heavy = Repeat("a\u0301\u0301\u0301\u0301\u0301", 290);
  const PostTexts texts{"https://b.example/", "T", heavy, ""};
  const BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);
  EXPECT_TRUE(post.Fits());
  EXPECT_LE(post.bytes, kPostByteLimit);
  EXPECT_GT(post.bytes, kPostByteLimit - 100);
  ExpectFacetsCoverTheirText(post);
}

TEST(BlueskyPost, HashtagsThatDoNotFitBecomeRecordTags) {
  const std::string title = Repeat("Длинныйзаголовок ", 15);  // 255 graphemes
  std::string typed;
  for (int i = 0; i < 12; ++i) typed += "тег номер " + std::to_string(i) + ", ";
  typed += Repeat("я", 70);
  const PostTexts texts{"https://c.example/a", title, "описание", typed};
  const BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);

  ASSERT_TRUE(post.Fits());
  EXPECT_EQ(post.text.find("описание"), std::string::npos) << "the description goes first";
  std::vector<std::string> inText;
  for (const PostFacet& facet : post.facets)
    if (facet.kind == PostFacet::Kind::kTag) inText.push_back(facet.value);
  ASSERT_FALSE(inText.empty());
  ASSERT_LT(inText.size(), 13u);
  EXPECT_EQ(inText.front(), "тегномер0");
  EXPECT_EQ(post.tags.size(), kRecordTagLimit);
  EXPECT_EQ(post.tags.front(), "тегномер" + std::to_string(inText.size()));
  for (const std::string& tag : post.tags) EXPECT_LE(GraphemeCount(tag), kTagGraphemeLimit);
  ExpectFacetsCoverTheirText(post);
}

TEST(BlueskyPost, ATitleAloneOverTheLimitDoesNotFit) {
  const PostTexts texts{"https://d.example/", Repeat("ж", 400), "", "a"};
  const BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);
  EXPECT_FALSE(post.Fits());
  EXPECT_EQ(post.graphemes, GraphemeCount(post.text));
  EXPECT_EQ(post.tags, std::vector<std::string>{"a"});
}

TEST(BlueskyPost, RecordHasTheLexiconsShape) {
  const PostTexts texts{"https://e.example/?q=1&r=2", "Заголовок", "Описание", "раз, два"};
  BlueskyPost post = BuildBlueskyPost(ShippedBluesky(), texts);
  post.tags = {"три"};
  const json record = json::parse(PostRecordJson(post, "2026-12-16T02:50:00.123Z",
                                                 BlobReference{"bafkreiabc", "image/jpeg", 1234}));
  EXPECT_EQ(record["$type"], "app.bsky.feed.post");
  EXPECT_EQ(record["text"], post.text);
  EXPECT_EQ(record["langs"], json::array({"ru"}));
  EXPECT_EQ(record["createdAt"], "2026-12-16T02:50:00.123Z");
  EXPECT_EQ(record["tags"], json::array({"три"}));
  ASSERT_EQ(record["facets"].size(), 3u);
  EXPECT_EQ(record["facets"][0]["features"][0]["$type"], "app.bsky.richtext.facet#link");
  EXPECT_EQ(record["facets"][0]["features"][0]["uri"], texts.url);
  EXPECT_EQ(record["facets"][1]["features"][0]["$type"], "app.bsky.richtext.facet#tag");
  EXPECT_EQ(record["facets"][1]["features"][0]["tag"], "раз");
  EXPECT_EQ(record["facets"][1]["index"]["byteStart"], post.facets[1].byteStart);
  EXPECT_EQ(record["facets"][1]["index"]["byteEnd"], post.facets[1].byteEnd);
  const json& external = record["embed"]["external"];
  EXPECT_EQ(record["embed"]["$type"], "app.bsky.embed.external");
  EXPECT_EQ(external["uri"], texts.url);
  EXPECT_EQ(external["title"], "Заголовок");
  EXPECT_EQ(external["description"], "Описание");
  EXPECT_EQ(external["thumb"]["ref"]["$link"], "bafkreiabc");
  EXPECT_EQ(external["thumb"]["size"], 1234);

  const json bare =
      json::parse(PostRecordJson(BuildBlueskyPost(ShippedBluesky(), {"", "a", "", ""}),
                                 "2026-01-01T00:00:00.000Z", std::nullopt));
  EXPECT_FALSE(bare.contains("embed"));
  EXPECT_FALSE(bare.contains("facets"));
  EXPECT_FALSE(bare.contains("tags"));
}

TEST(BlueskyPost, RecordTimeIsUtcWithMilliseconds) {
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797475800123));
  EXPECT_EQ(RecordTime(when), "2026-12-17T02:50:00.123Z");
}

std::uint64_t DecodeKey(const std::string& key) {
  constexpr std::string_view alphabet = "234567abcdefghijklmnopqrstuvwxyz";
  std::uint64_t value = 0;
  for (const char c : key) value = (value << 5) | alphabet.find(c);
  return value;
}

TEST(RecordKey, HoldsTimeAndClockInTheSortableAlphabet) {
  EXPECT_EQ(RecordKeyOf(0, 0), "2222222222222");
  const std::uint64_t micros = 1797475800123456;
  const std::string key = RecordKeyOf(micros, 0x2AB);
  EXPECT_TRUE(IsRecordKey(key)) << key;
  EXPECT_EQ(DecodeKey(key), (micros << 10) | 0x2AB);
  EXPECT_LT(RecordKeyOf(micros, 0x3FF), RecordKeyOf(micros + 1, 0));

  const auto now = std::chrono::system_clock::now();
  std::set<std::string> seen;
  std::string last;
  for (int i = 0; i < 1000; ++i) {
    // The same instant, and then a clock that stepped back.
    const std::string next = NewRecordKey(i < 500 ? now : now - std::chrono::seconds(10));
    EXPECT_TRUE(IsRecordKey(next)) << next;
    EXPECT_GT(next, last);
    last = next;
    seen.insert(next);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(RecordKey, RecognisesOnlyTheTidForm) {
  for (const char* bad : {"", "222222222222", "22222222222222", "k222222222222", "2222222222221",
                          "222222222222A", "../../etc/pas"})
    EXPECT_FALSE(IsRecordKey(bad)) << bad;
  EXPECT_TRUE(IsRecordKey("3jzfcijpj2z2a"));
}

}  // namespace
}  // namespace quillbay
