// A text too long for one post goes as a thread: every part within its
// network's rule, numbered, cut after a sentence, else a word, never inside
// an address or a character, and nothing of the text lost or added.
#include "publishing/thread_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "networks/mastodon/mastodon_status.h"
#include "publishing/graphemes.h"

namespace quillbay {
namespace {

const PostRule kBluesky{&GraphemeCount, 300, 3000};
const PostRule kMastodon{[](std::string_view text) { return MastodonTextLength(text, 23); }, 500};

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string kLongAddress =
    "https://example.org/" + Repeated("очень-длинный-путь/", 12) + "?a=1&b=2.";

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

TEST(ThreadSplit, EveryPartFitsAndThePartsGiveTheTextBack) {
  struct Case {
    const char* what;
    std::string text;
    const PostRule* rule;
    bool afterSentences;  // every part but the last ends a sentence
  } const cases[] = {
      {"sentences on Bluesky",
       Repeated("Это первое предложение. А это второе, чуть длиннее первого! Третье? ", 20),
       &kBluesky, true},
      {"sentences on Mastodon",
       Repeated("Сегодня в блоге новая запись о том, как мы строили дом.\n\n", 30), &kMastodon,
       true},
      {"one long word", Repeated("щ", 700), &kBluesky, false},
      {"words without a full stop", Repeated("слово ", 200), &kMastodon, false},
      {"an address on Bluesky",
       Repeated("Много слов перед адресом ", 8) + kLongAddress + Repeated(" и после него", 20),
       &kBluesky, false},
      {"an address on Mastodon, counted as 23",
       Repeated("Текст вокруг адреса. ", 20) + kLongAddress + " " + kLongAddress +
           Repeated(" Ещё немного текста.", 10),
       &kMastodon, false},
      {"skin tones and combining marks",
       Repeated("👍🏽и\u0306 ", 90) + Repeated("👍🏽", 200) + Repeated("е\u0301", 400),
       &kBluesky, false},
      {"joined families past the byte cap", Repeated("👨‍👩‍👧‍👦", 400), &kBluesky,
       false},
      {"ten and more parts", Repeated("Короткое предложение номер раз. ", 200), &kBluesky, true},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.rule->length(c.text), c.rule->limit) << c.what << ": the case must not fit";
    const auto parts = SplitIntoPosts(c.text, *c.rule);
    ASSERT_TRUE(parts) << c.what;
    ASSERT_GE(parts->size(), 2u) << c.what;
    const std::vector<std::size_t> graphemeEnds = BreakOffsets(c.text, TextBreak::kGrapheme);
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts->size(); ++i) {
      const std::string& part = (*parts)[i];
      EXPECT_LE(c.rule->length(part), c.rule->limit) << c.what << ", part " << i + 1;
      if (c.rule->byteLimit) {
        EXPECT_LE(part.size(), c.rule->byteLimit) << c.what;
      }
      const std::string number = " " + std::to_string(i + 1) + "/" + std::to_string(parts->size());
      ASSERT_TRUE(part.ends_with(number)) << c.what << ": " << part;
      const std::string body = part.substr(0, part.size() - number.size());
      ASSERT_FALSE(body.empty()) << c.what;
      // Only blanks between the parts; a word too long is cut with none.
      while (at < c.text.size() && IsBlank(c.text[at])) ++at;
      ASSERT_EQ(c.text.compare(at, body.size(), body), 0)
          << c.what << ", part " << i + 1 << " is not the text's next piece: " << body;
      at += body.size();
      EXPECT_TRUE(std::binary_search(graphemeEnds.begin(), graphemeEnds.end(), at))
          << c.what << ": cut inside a character at " << at;
      if (c.afterSentences && i + 1 < parts->size()) {
        EXPECT_TRUE(body.ends_with(".") || body.ends_with("!") || body.ends_with("?"))
            << c.what << ": " << body;
      }
      if (body.find("https://") != std::string::npos) {
        EXPECT_NE(body.find(kLongAddress.substr(0, kLongAddress.size() - 1)), std::string::npos)
            << c.what << ": an address cut: " << body;
      }
    }
    while (at < c.text.size() && IsBlank(c.text[at])) ++at;
    EXPECT_EQ(at, c.text.size()) << c.what << ": the end of the text is lost";
  }
}

TEST(ThreadSplit, AFittingTextGoesWholeAndAnAddressLongerThanAPostNotAtAll) {
  const auto whole = SplitIntoPosts("  Запись целиком, без номера.\n", kBluesky);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, std::vector<std::string>{"Запись целиком, без номера."});

  const std::string tooLong = "Смотрите https://example.org/" + Repeated("x", 400) + " сейчас.";
  EXPECT_FALSE(SplitIntoPosts(tooLong, kBluesky)) << "an address longer than a post is cut";
  // Mastodon counts it as 23: it goes.
  ASSERT_TRUE(SplitIntoPosts(tooLong, kMastodon));
  EXPECT_EQ(SplitIntoPosts(tooLong, kMastodon)->size(), 1u);
}

}  // namespace
}  // namespace quillbay
