/*
 * Checks that feed text in several formats becomes a short list of plain-text posts, latest first,
 * and that unusable input is refused with an AppError. Fixture files are read as raw bytes,
 * parsed, and flattened to one line per post, so a whole feed is compared with a list of strings.
 * Other feeds are built in memory to test the size bound and the limit on listed posts. Date
 * parsing is also tested by itself, since the order of posts rests on it.
 */
#include "reading/feed_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "reading/feed_dates.h"
#include "support/fixture_server.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

std::string FeedFile(const std::string& name) {
  return test::ReadBytes(test::FixturePath("blog-feeds/" + name));
}

// One post as a line, so a failure shows the whole of it.
std::string Line(const FeedPost& post) {
  // Tags are joined by bare commas and an undated post ends in "-". Empty parts keep their
  // separators, so a post without description or tags shows " |  |  | " before its date.
  std::string tags;
  for (const std::string& tag : post.tags) tags += (tags.empty() ? "" : ",") + tag;
  return post.title + " | " + post.address + " | " + post.description + " | " + tags + " | " +
         (post.published ? std::to_string(*post.published) : "-");
}

// Keeps the feed's own order, so comparing the result also checks how the posts were sorted.
std::vector<std::string> Lines(const BlogFeed& feed) {
  std::vector<std::string> lines;
  for (const FeedPost& post : feed.posts) lines.push_back(Line(post));
  return lines;
}

struct FeedCase {
  const char* file;
  const char* title;
  std::vector<std::string> posts;
};

// GoogleTest finds this by its name and argument type, and prints the file name for a case instead
// of the struct's raw bytes.
void PrintTo(const FeedCase& c, std::ostream* out) { *out << c.file; }

class BlogFeedFixture : public ::testing::TestWithParam<FeedCase> {};

TEST_P(BlogFeedFixture, GivesTheLatestPostsAsPlainText) {
  const FeedCase& c = GetParam();
  // One base address serves all the fixtures. It matters for relative links, while the atom posts
  // still come out under kuhnya.example.
  const BlogFeed feed = ReadBlogFeed(FeedFile(c.file), "https://sad.example/feed/");
  EXPECT_EQ(feed.title, c.title);
  EXPECT_EQ(Lines(feed), c.posts);
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, BlogFeedFixture,
    ::testing::Values(
        // CDATA and HTML in descriptions, a relative link, a permalink guid,
        // content:encoded, a post without an address, an undated post.
        FeedCase{"rss2.xml",
                 "Записки садовода",
                 {"Как мы сажали томаты | https://sad.example/2024/tomaty | Рассада, парник & "
                  "первый урожай. | огород,томаты | 1715700600",
                  "Поливка | https://sad.example/2024/poliv | Только полное содержание. |  | "
                  "1715590800",
                  "Старая запись | https://sad.example/2023/old | Старое. |  | 1672556400",
                  "Без даты | https://sad.example/2024/bez-daty | Экранированный «HTML» |  | -"}},
        FeedCase{"livejournal.xml",
                 "Путевые заметки",
                 {"Байкал зимой | https://putnik.livejournal.com/12345.html | Лёд прозрачный, как "
                  "стекло. | байкал,зима | 1715325151",
                  " | https://putnik.livejournal.com/12001.html | Запись без заголовка. |  | "
                  "1714678800"}},
        // type="html" and type="xhtml", xml:base, published before updated.
        FeedCase{"atom.xml",
                 "Кухня Марины",
                 {"Рецепт борща | https://kuhnya.example/blog/borsch | Свёкла, капуста & "
                  "терпение. | Супы,свёкла | 1716185700",
                  "Пирог с яблоками | https://kuhnya.example/blog/pirog | Тесто и яблоки. |  | "
                  "1716105600"}},
        // RSS 1.0 in windows-1251, dc:date and dc:subject.
        FeedCase{"rdf.xml",
                 "Старый блог",
                 {"Вторая | https://old.example/2 |  |  | 1075802400",
                  "Первая | https://old.example/1 | Первое описание | история | 1075618800"}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the extension
      // is cut off and hyphens are dropped: "rss2.xml" becomes "rss2". The names must also stay
      // distinct.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      std::erase(name, '-');
      return name;
    });

TEST(BlogFeedReading, FeedsThatDeclareEntitiesAreRefusedCleanly) {
  for (const char* file : {"xxe.xml", "billion-laughs.xml"}) {
    // Caught by hand rather than with EXPECT_THROW, because the message is examined too.
    try {
      ReadBlogFeed(FeedFile(file), "https://evil.example/feed");
      ADD_FAILURE() << file << " was read";
    } catch (const AppError& refused) {
      // The message must name entities, so a refusal for some other reason, such as broken XML,
      // does not pass the test.
      EXPECT_NE(std::string(refused.what()).find("сущности"), std::string::npos)
          << file << ": " << refused.what();
    }
  }
}

// Covers an empty body, HTML, XML with a foreign root, binary data, and an RSS feed cut off inside
// its first title, before any item is complete.
TEST(BlogFeedReading, WhatIsNoFeedIsRefused) {
  for (const std::string& body :
       {std::string(), std::string("<html><body>страница</body></html>"),
        std::string("<?xml version='1.0'?><opml/>"), std::string("\x89PNG\r\n\x1a\n", 8),
        std::string("<rss version='2.0'><channel><item><title>оборвано")}) {
    EXPECT_THROW(ReadBlogFeed(body, "https://a.example/feed"), AppError) << body;
  }
}

// A feed of 20 MB: only the first part is read, and the posts there that
// came whole are listed; the posts past the bound are not.
TEST(BlogFeedReading, AHugeFeedIsReadOnlyAsFarAsTheBound) {
  std::string feed = "<?xml version='1.0' encoding='utf-8'?><rss version='2.0'><channel>";
  int written = 0;
  // The leading 0 is a filler: posts are numbered from 1, so endOf[n] belongs to post n.
  std::vector<std::size_t> endOf{0};  // where each post's item ends in the feed
  while (feed.size() < 20u * 1024 * 1024) {
    ++written;
    // The day stays within 1 to 28 and the year moves on every 28 posts: post 29 is dated 2 Jan
    // 1991. After 1680 posts the dates start over at 1 Jan 1990, so the latest posts are not
    // simply the last ones in the feed.
    const std::string day = std::to_string(1 + written % 28);
    feed += "<item><title>Запись " + std::to_string(written) +
            "</title><link>https://big.example/" + std::to_string(written) + "</link><pubDate>" +
            day + " Jan " + std::to_string(1990 + written / 28 % 60) +
            " 00:00 GMT</pubDate><description>" + std::string(400, 'x') + "</description></item>";
    // Taken after the closing tag, so it is the number of bytes needed to hold this post whole.
    endOf.push_back(feed.size());
  }
  feed += "</channel></rss>";
  const BlogFeed read = ReadBlogFeed(feed, "https://big.example/feed");
  ASSERT_EQ(read.posts.size(), kFeedPostsListed);
  for (const FeedPost& post : read.posts) {
    // The number after the last slash leads back to the post's place in endOf.
    const int number = std::stoi(post.address.substr(post.address.rfind('/') + 1));
    // A post ending past the bound could not have come whole, so listing one would mean that too
    // much was read.
    EXPECT_LE(endOf.at(static_cast<std::size_t>(number)), kFeedBytesRead) << Line(post);
  }
  // Equal neighbours are allowed, because the generated dates repeat every 1680 posts.
  for (std::size_t i = 1; i < read.posts.size(); ++i)
    EXPECT_GE(*read.posts[i - 1].published, *read.posts[i].published);
}

// The items are written oldest first, so neither keeping the feed's order nor taking its first ten
// would pass. Of days 1 to 15 the ten latest are 15 down to 6.
TEST(BlogFeedReading, OnlyTheTenLatestAreListedLatestFirst) {
  std::string feed = "<rss version='2.0'><channel>";
  for (int day = 1; day <= 15; ++day)
    feed += "<item><link>https://a.example/" + std::to_string(day) + "</link><pubDate>" +
            std::to_string(day) + " Mar 2024 12:00:00 +0000</pubDate></item>";
  feed += "</channel></rss>";
  const BlogFeed read = ReadBlogFeed(feed, "https://a.example/feed");
  // Stops the test here on a wrong count, since front() and back() need a non-empty list.
  ASSERT_EQ(read.posts.size(), 10u);
  EXPECT_EQ(read.posts.front().address, "https://a.example/15");
  EXPECT_EQ(read.posts.back().address, "https://a.example/6");
}

// Different spellings of one moment must give the same seconds: 13:00 GMT, 15:00 +0200, 08:00 EST
// and 10:00-03:00 are all 1033563600. A bare date means midnight UTC, 46800 seconds earlier. Days
// missing from the calendar, hour 25 and an RFC 3339 time without a zone give nullopt instead of a
// guess.
TEST(FeedDates, Rfc822AndRfc3339) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  } const cases[] = {
      {"Wed, 02 Oct 2002 13:00:00 GMT", 1033563600},
      {"Wed, 02 Oct 2002 15:00:00 +0200", 1033563600},
      {"Wed, 02 Oct 2002 08:00:00 EST", 1033563600},
      {"02 Oct 2002 13:00 GMT", 1033563600},
      {"2 oct 02 13:00:00 Z", 1033563600},
      {"  Fri, 31 Dec 1999 23:59:59 -0000 ", 946684799},
      {"Thu, 29 Feb 2024 15:00:00 +03:00", 1709208000},
      {"2002-10-02T13:00:00Z", 1033563600},
      {"2002-10-02T10:00:00-03:00", 1033563600},
      {"2002-10-02t13:00:00.5z", 1033563600},
      {"2002-10-02 15:00:00+02:00", 1033563600},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"2002-10-02", 1033516800},
      {"Wed, 30 Feb 2002 13:00:00 GMT", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2002-10-02T25:00:00Z", std::nullopt},
      {"2002-10-02T13:00:00", std::nullopt},
      {"вчера", std::nullopt},
      {"", std::nullopt},
      {"Wed, 02 Foo 2002 13:00:00 GMT", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFeedDate(c.text), c.seconds) << c.text;
  // The way back gives UTC to the minute, with the seconds left out.
  EXPECT_EQ(FormatFeedDate(1033563600), "2002-10-02 13:00");
}

}  // namespace
}  // namespace quillbay
