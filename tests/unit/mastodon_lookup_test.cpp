// Finding a status the account already made, for a post whose
// Idempotency-Key the server no longer keeps: the kept key's age, the list's
// reading, and the match of a status's HTML to the post.
#include "networks/mastodon/mastodon_lookup.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_notices.h"
#include "publishing/post_history.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

using nlohmann::json;
using std::chrono::system_clock;

constexpr const char* kAddress = "https://blog.example/статья?a=1&b=50%25#часть";
constexpr const char* kTitle = "Заголовок «новый» & <быстрый>";
// When the post was first sent: 2026-12-18T13:00:00Z.
const system_clock::time_point kSent = system_clock::from_time_t(1797598800);

// A status as Mastodon gives it in an account's list: the text escaped, the
// address a link whose href is escaped too and whose text is cut in spans.
json Listed(const std::string& id, const std::string& created, const std::string& content) {
  return {{"id", id},
          {"created_at", created},
          {"url", "https://social.example/@alice/" + id},
          {"uri", "https://social.example/users/alice/statuses/" + id},
          {"content", content},
          {"reblog", nullptr},
          {"card", nullptr}};
}

const std::string kLink =
    "<a href=\"https://blog.example/%D1%81%D1%82%D0%B0%D1%82%D1%8C%D1%8F?a=1&amp;b=50%25#"
    "%D1%87%D0%B0%D1%81%D1%82%D1%8C\" target=\"_blank\" rel=\"nofollow noopener\">"
    "<span class=\"invisible\">https://</span><span class=\"ellipsis\">blog.example/</span>"
    "<span class=\"invisible\">rest</span></a>";
const std::string kTitleHtml = "<p>Заголовок «новый» &amp; &lt;быстрый&gt;</p>";

TEST(MastodonLookUp, FindsThePostByItsLinkAndTitleAndNothingLikeIt) {
  struct Case {
    const char* what;
    json entry;
    bool found;
  };
  json inCard = Listed("7", "2026-12-18T13:00:02.000Z", kTitleHtml + "<p>без ссылки</p>");
  inCard["card"] = {{"url", kAddress}, {"title", "Статья"}};
  json boost = Listed("8", "2026-12-18T13:00:02.000Z", kTitleHtml + "<p>" + kLink + "</p>");
  boost["reblog"] = Listed("5", "2026-12-18T12:00:00.000Z", "");
  const Case cases[] = {
      {"the post, its href escaped and encoded",
       Listed("1", "2026-12-18T13:00:01.019685Z",
              kTitleHtml + "<p>Описание</p><p>" + kLink + "</p>"),
       true},
      {"the post, its href as typed, made a few minutes early by the server's clock",
       Listed("2", "2026-12-18T12:55:00Z",
              "<p>Заголовок «новый» &#38; &#x3C;быстрый&#62;<br /><a href='https://BLOG.example/"
              "статья?a=1&amp;b=50%25#часть'>ссылка</a></p>"),
       true},
      {"the address in the link card only", inCard, true},
      {"another address that begins like it",
       Listed("3", "2026-12-18T13:00:01Z",
              kTitleHtml + "<p><a href=\"https://blog.example/статья?a=1&amp;b=50%25\">x</a></p>"),
       false},
      {"the address as text, no link",
       Listed("4", "2026-12-18T13:00:01Z", kTitleHtml + "<p>" + std::string(kAddress) + "</p>"),
       false},
      {"the address with another title",
       Listed("5", "2026-12-18T13:00:01Z", "<p>Другой заголовок</p><p>" + kLink + "</p>"), false},
      {"the post's title cut by a tag is still its text",
       Listed("6", "2026-12-18T13:00:01Z",
              "<p>Заголовок <span>«новый»</span> &amp; &lt;быстрый&gt;</p><p>" + kLink + "</p>"),
       true},
      {"made before the post was first sent",
       Listed("9", "2026-12-18T12:40:00Z", kTitleHtml + "<p>" + kLink + "</p>"), false},
      {"a boost", boost, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto listed = ReadMastodonStatusList(json::array({c.entry}).dump());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    const auto found = FindMadeStatus(*listed, kAddress, kTitle, kSent);
    ASSERT_EQ(found.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(found->id, c.entry["id"].get<std::string>());
      EXPECT_EQ(found->url, c.entry["url"].get<std::string>());
    }
  }
}

TEST(MastodonLookUp, TakesNoListWithAnEntryItCannotRead) {
  const json good = Listed("1", "2026-12-18T13:00:01Z", kTitleHtml);
  json noTime = good;
  noTime.erase("created_at");
  json badId = good;
  badId["id"] = "1/../2";
  json htmlContent = good;
  htmlContent["content"] = 5;
  EXPECT_TRUE(ReadMastodonStatusList(json::array({good, good}).dump()));
  EXPECT_TRUE(ReadMastodonStatusList("[]"));
  for (const std::string& body :
       {json::array({good, noTime}).dump(), json::array({badId}).dump(),
        json::array({htmlContent}).dump(), good.dump(), std::string("<html>"), std::string()})
    EXPECT_FALSE(ReadMastodonStatusList(body)) << body;
}

TEST(MastodonLookUp, ReadsTheVisibleTextAndTheLinksOfTheContent) {
  std::vector<std::string> links;
  EXPECT_EQ(MastodonContentText("<p>a &amp; b<br>c&#39;d &unknown; &#1105;</p><p>"
                                "<a class=\"x\" href=\"https://e.example/?q=1&amp;r=&quot;2\" "
                                "title='>'>e</a></p>",
                                &links),
            "a & b\nc'd &unknown; ё\ne\n");
  EXPECT_EQ(links, std::vector<std::string>{"https://e.example/?q=1&r=\"2"});
}

TEST(MastodonLookUp, AKeptKeyPastFiftyFiveMinutesIsStaleAndOneSetInTheFutureToo) {
  auto history = PostHistory::Open(test::MakeTempDir("lookup") + "/history.sqlite", nullptr);
  ASSERT_TRUE(history);
  const PostTexts texts{kAddress, kTitle, "", ""};
  const std::int64_t sent = 1797598800;
  const auto postId = history->AddPost(texts, sent);
  const std::string key = NewIdempotencyKey();
  history->Record(postId, {kMastodonServiceId, OutcomeState::kSending, "", sent, key, "", "a@b"});
  struct Case {
    std::int64_t now;
    bool stale;
  };
  const Case cases[] = {
      {sent, false},
      {sent + 54 * 60, false},
      {sent + 55 * 60, false},
      {sent + 55 * 60 + 1, true},
      {sent + 26 * 3600, true},
      {sent - 60, true},
  };
  for (const Case& c : cases) {
    const IdempotentPostKey kept = MastodonKeyForPost(*history, kAddress, "a@b", c.now);
    EXPECT_TRUE(kept.reused) << c.now - sent;
    EXPECT_EQ(kept.key, key);
    EXPECT_EQ(kept.stale, c.stale) << c.now - sent;
    EXPECT_EQ(kept.sentAt, sent);
  }
  // Posted: a new key, nothing to look for.
  history->Record(
      postId, {kMastodonServiceId, OutcomeState::kPosted, "", sent + 1, key, "https://x/1", "a@b"});
  const IdempotentPostKey next = MastodonKeyForPost(*history, kAddress, "a@b", sent + 26 * 3600);
  EXPECT_FALSE(next.reused);
  EXPECT_FALSE(next.stale);
  EXPECT_NE(next.key, key);
}

}  // namespace
}  // namespace quillbay
