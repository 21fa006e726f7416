// Watching a blog's feed against the tests' feed server: what is new is
// announced once, whatever the feed or a restart does later; an unchanged
// feed is asked for conditionally and not read; failures wait longer, up to
// an hour.
#include "publishing/feed_watch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "adverts/background_http_client.h"
#include "adverts/curl_http_client.h"
#include "support/fixture_server.h"
#include "support/history_lock.h"
#include "support/task_queue.h"
#include "support/test_environment.h"
#include "support/test_text.h"
#include "support/watched_feed.h"

namespace quillbay {
namespace {

using namespace std::chrono_literals;
using test::Entry;
using test::FixtureServer;
using test::Rss;
using test::TaskQueue;

const std::vector<Entry> kTwoOld = {{"a", "Первая", "Mon, 01 Jan 2024 10:00:00 GMT"},
                                    {"b", "Вторая", "Tue, 02 Jan 2024 10:00:00 GMT"}};
const Entry kNew{"c", "Третья", "Wed, 03 Jan 2024 10:00:00 GMT"};

std::vector<std::string> Titles(const std::vector<FeedPost>& posts) {
  std::vector<std::string> titles;
  for (const FeedPost& post : posts) titles.push_back(post.title);
  return titles;
}

class FeedWatchTest : public ::testing::Test {
 protected:
  FeedWatchTest() { Open(); }

  // The program started anew: the history and the watch made again.
  void Open() {
    watch_.reset();
    history_.reset();
    history_ = PostHistory::Open(path_, nullptr);
    ASSERT_TRUE(history_);
    watch_ = std::make_unique<FeedWatch>(
        client_, *history_, [this] { return now_; },
        RequestBounds{2s, kBlogFeedBounds.bodyBytes, kBlogFeedBounds.redirects},
        guiThread_.Poster());
    watch_->SetBlog(Blog());
  }

  std::string Blog() const { return server_.BaseUrl() + "/feed.xml"; }

  void Serve(const std::string& body, const std::string& more = "") {
    server_.Control("/_control/set?status=200&body=" + test::PercentEncode(body) + more);
  }

  nlohmann::json Requests() const { return nlohmann::json::parse(Requests_()); }
  std::string Requests_() const { return server_.Control("/_control/requests"); }

  // One check, once it is due; the server must have been asked.
  WatchOutcome Check() {
    now_ = std::max(now_, watch_->NextCheckAt());
    const std::size_t before = Requests().size();
    std::optional<WatchOutcome> outcome;
    EXPECT_TRUE(watch_->CheckIfDue([&](const WatchOutcome& o) { outcome = o; }));
    EXPECT_TRUE(watch_->Checking()) << "the caller is not kept waiting";
    EXPECT_TRUE(guiThread_.RunUntil([&] { return outcome.has_value(); }, 30s));
    EXPECT_GT(Requests().size(), before) << "the check asked the server";
    return outcome.value_or(WatchOutcome{});
  }

  FixtureServer server_{"feed_server.py"};
  TaskQueue guiThread_;
  BackgroundHttpClient client_{guiThread_.Poster()};
  std::string path_ = test::MakeTempDir("watch") + "/history.sqlite";
  std::int64_t now_ = 1'700'000'000;
  std::unique_ptr<PostHistory> history_;
  std::unique_ptr<FeedWatch> watch_;
};

TEST_F(FeedWatchTest, TheEntriesOfTheFirstReadAreKnownAndANewOneIsAnnouncedWithItsTexts) {
  Serve(Rss(kTwoOld));
  const WatchOutcome first = Check();
  EXPECT_EQ(first.failure, "");
  EXPECT_TRUE(first.firstRead);
  EXPECT_TRUE(first.announced.empty());
  EXPECT_EQ(history_->EntriesIn(Blog(), SeenEntry::State::kKnown).size(), 2u);

  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}));
  const WatchOutcome second = Check();
  EXPECT_EQ(second.failure, "");
  EXPECT_FALSE(second.firstRead);
  ASSERT_EQ(Titles(second.announced), std::vector<std::string>{"Третья"});
  EXPECT_EQ(second.announced[0].address, "https://blog.example/c");
  EXPECT_EQ(second.announced[0].description, "Описание записи.");
  EXPECT_EQ(second.announced[0].tags, std::vector<std::string>{"кино"});
  EXPECT_TRUE(second.notAnnounced.empty());
  const auto announced = history_->EntriesIn(Blog(), SeenEntry::State::kAnnounced);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].id, "urn:blog:c");
  EXPECT_EQ(announced[0].texts.url, "https://blog.example/c");
}

// After the new entry was announced, what the feed or the program does next
// announces nothing.
struct AfterAnnouncing {
  const char* what;
  bool restart;
  std::vector<Entry> feed;
};

class NothingAnnouncedTwice : public FeedWatchTest,
                              public ::testing::WithParamInterface<AfterAnnouncing> {};

TEST_P(NothingAnnouncedTwice, AfterTheNewEntry) {
  Serve(Rss(kTwoOld));
  ASSERT_TRUE(Check().firstRead);
  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}));
  ASSERT_EQ(Check().announced.size(), 1u);

  if (GetParam().restart) Open();
  Serve(Rss(GetParam().feed));
  const WatchOutcome outcome = Check();
  EXPECT_EQ(outcome.failure, "");
  EXPECT_FALSE(outcome.firstRead);
  EXPECT_TRUE(outcome.announced.empty()) << testing::PrintToString(Titles(outcome.announced));
  EXPECT_TRUE(outcome.notAnnounced.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, NothingAnnouncedTwice,
    ::testing::Values(
        AfterAnnouncing{"TheSameFeed", false, {kNew, kTwoOld[0], kTwoOld[1]}},
        AfterAnnouncing{"TheSameFeedAfterARestart", true, {kNew, kTwoOld[0], kTwoOld[1]}},
        AfterAnnouncing{"ReorderedAndRedated",
                        false,
                        {{"a", "Первая", "Fri, 05 Jan 2024 10:00:00 GMT"},
                         {"c", "Третья", "Mon, 01 Jan 2024 09:00:00 GMT"},
                         {"b", "Вторая", "Thu, 04 Jan 2024 10:00:00 GMT"}}},
        AfterAnnouncing{"AnEntryEdited",
                        false,
                        {{"c", "Третья, исправленная", "Sat, 06 Jan 2024 10:00:00 GMT",
                          "Новое описание.", "https://blog.example/c-ispravlennaya"},
                         kTwoOld[0],
                         kTwoOld[1]}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FeedWatchTest, OfFourNewEntriesTheThreeNewestAreAnnouncedAndTheFourthKeptAsNotAnnounced) {
  Serve(Rss({kTwoOld[0]}));
  ASSERT_TRUE(Check().firstRead);
  Serve(Rss({{"n2", "Вторая новая", "Tue, 09 Jan 2024 10:00:00 GMT"},
             {"n4", "Четвёртая новая", "Thu, 11 Jan 2024 10:00:00 GMT"},
             {"n1", "Первая новая", "Mon, 08 Jan 2024 10:00:00 GMT"},
             {"n3", "Третья новая", "Wed, 10 Jan 2024 10:00:00 GMT"},
             kTwoOld[0]}));
  const WatchOutcome outcome = Check();
  EXPECT_EQ(Titles(outcome.announced),
            (std::vector<std::string>{"Четвёртая новая", "Третья новая", "Вторая новая"}));
  EXPECT_EQ(Titles(outcome.notAnnounced), std::vector<std::string>{"Первая новая"});
  const auto kept = history_->EntriesIn(Blog(), SeenEntry::State::kNotAnnounced);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].texts.title, "Первая новая");
  EXPECT_EQ(kept[0].texts.url, "https://blog.example/n1");

  Open();
  EXPECT_TRUE(Check().notAnnounced.empty()) << "what was not announced stays so after a restart";
}

// The request headers the server saw in its last request.
std::vector<std::string> LastHeaders(const nlohmann::json& requests) {
  std::vector<std::string> headers;
  for (const auto& line : requests.back().at("headers")) headers.push_back(line);
  return headers;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct Validators {
  const char* what;
  const char* query;      // of the server's answer
  const char* sentEtag;   // the request's If-None-Match, "" none
  const char* sentSince;  // its If-Modified-Since, "" none
};

class ConditionalRead : public FeedWatchTest, public ::testing::WithParamInterface<Validators> {};

TEST_P(ConditionalRead, AnUnchangedFeedIsAnswered304AndNotRead) {
  const Validators& v = GetParam();
  Serve(Rss(kTwoOld), v.query);
  ASSERT_TRUE(Check().firstRead);
  Open();  // the validators outlive the program

  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}), v.query);  // the same version, as the server says
  const WatchOutcome unchanged = Check();
  const auto headers = LastHeaders(Requests());
  EXPECT_EQ(Has(headers, std::string("If-None-Match: ") + v.sentEtag), *v.sentEtag != '\0');
  EXPECT_EQ(Has(headers, std::string("If-Modified-Since: ") + v.sentSince), *v.sentSince != '\0');
  EXPECT_TRUE(unchanged.notModified);
  EXPECT_EQ(unchanged.failure, "") << "a 304's empty body is not read as a feed";
  EXPECT_TRUE(unchanged.announced.empty());
  EXPECT_EQ(watch_->Wait(), kWatchInterval);

  // A new version is read, and its new entry announced.
  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}),
        "&etag=%22v2%22&last_modified=Thu,%2004%20Jan%202024%2010:00:00%20GMT");
  const WatchOutcome changed = Check();
  EXPECT_FALSE(changed.notModified);
  EXPECT_EQ(Titles(changed.announced), std::vector<std::string>{"Третья"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConditionalRead,
    ::testing::Values(
        Validators{"ETag", "&etag=%22v1%22", "\"v1\"", ""},
        Validators{"LastModified", "&last_modified=Mon,%2001%20Jan%202024%2010:00:00%20GMT", "",
                   "Mon, 01 Jan 2024 10:00:00 GMT"},
        Validators{"Both", "&etag=W/%22v1%22&last_modified=Mon,%2001%20Jan%202024%2010:00:00%20GMT",
                   "W/\"v1\"", "Mon, 01 Jan 2024 10:00:00 GMT"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FeedWatchTest, FailuresAreSaidAndTheWaitDoublesToAnHourAndASuccessEndsIt) {
  const std::string oldZone = std::getenv("TZ") ? std::getenv("TZ") : "";
  setenv("TZ", "UTC", 1);
  tzset();
  Serve(Rss(kTwoOld));
  ASSERT_EQ(Check().failure, "");
  EXPECT_EQ(watch_->Status(), "последняя проверка: 14.11.2023 22:13");

  struct Failing {
    const char* what;
    const char* answer;
    const char* failure;
    std::chrono::minutes wait;
  };
  const Failing failing[] = {
      {"failing", "status=500", "лента не открылась: сервер ответил 500", 15min},
      {"hanging", "hang=1", "лента не ответила за 2 секунды", 30min},
      {"huge", "status=200&endless=1&body=%3Crss%3E%3Cchannel%3E%3Ctitle%3E",
       "лента больше 4 МБ, и её начало не читается как лента", 60min},
      {"failing again", "status=503", "лента не открылась: сервер ответил 503", 60min},
  };
  for (const Failing& f : failing) {
    SCOPED_TRACE(f.what);
    server_.Control(std::string("/_control/set?") + f.answer);
    const WatchOutcome outcome = Check();
    EXPECT_EQ(outcome.failure, f.failure);
    EXPECT_EQ(watch_->Wait(), f.wait);
    EXPECT_EQ(watch_->NextCheckAt(), now_ + std::chrono::seconds(f.wait).count());
    EXPECT_EQ(watch_->Status(),
              "последняя проверка: " + WatchTimeText(now_) + ", ошибка: " + f.failure);
    // A minute before it is due, nothing is asked.
    const std::size_t asked = Requests().size();
    now_ = watch_->NextCheckAt() - 60;
    EXPECT_FALSE(watch_->CheckIfDue([](const WatchOutcome&) {}));
    EXPECT_FALSE(watch_->Checking());
    EXPECT_EQ(Requests().size(), asked);
  }

  Serve(Rss(kTwoOld));
  EXPECT_EQ(Check().failure, "");
  EXPECT_EQ(watch_->Wait(), kWatchInterval);
  EXPECT_EQ(watch_->Status(), "последняя проверка: " + WatchTimeText(now_));
  if (oldZone.empty())
    unsetenv("TZ");
  else
    setenv("TZ", oldZone.c_str(), 1);
  tzset();
}

TEST_F(FeedWatchTest, WhatTheHistoryCannotTakeIsNotAnnouncedAndComesAtTheNextCheck) {
  Serve(Rss(kTwoOld));
  ASSERT_TRUE(Check().firstRead);
  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}));
  {
    // Another program writing in the history past the wait.
    test::HistoryLock lock(path_);
    ASSERT_TRUE(lock.Held());
    const WatchOutcome held = Check();
    EXPECT_TRUE(held.announced.empty());
    EXPECT_EQ(held.failure, "история не записывается, и новые записи не объявляются");
  }
  EXPECT_EQ(Titles(Check().announced), std::vector<std::string>{"Третья"});
}

TEST_F(FeedWatchTest, BeginningAfreshMakesTheFeedsEntriesKnownAgain) {
  Serve(Rss(kTwoOld));
  ASSERT_TRUE(Check().firstRead);
  watch_->BeginAfresh();
  Serve(Rss({kNew, kTwoOld[0], kTwoOld[1]}));
  const WatchOutcome outcome = Check();
  EXPECT_TRUE(outcome.firstRead);
  EXPECT_TRUE(outcome.announced.empty());
}

TEST(FeedWatchRequest, AValidatorThatWouldAddAHeaderLineIsNotSent) {
  FixtureServer server("feed_server.py");
  server.Control("/_control/set?status=200&body=x");
  CurlHttpClient client(1s, 5s);
  client.GetAnswer(server.BaseUrl() + "/feed", {"\"a\"\r\nX-Added: 1", "x\ny"});
  const auto requests = nlohmann::json::parse(server.Control("/_control/requests"));
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& line : requests[0].at("headers")) {
    const std::string header = line;
    EXPECT_EQ(header.find("X-Added"), std::string::npos) << header;
    EXPECT_EQ(header.find("If-"), std::string::npos) << header;
  }
}

TEST(FeedWatchHistory, AHistoryOfTheSecondVersionKeepsItsPostsAndGainsTheWatch) {
  const std::string path = test::MakeTempDir("history-v2") + "/history.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* v2 =
        "CREATE TABLE posts (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL, "
        "description TEXT NOT NULL, tags TEXT NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE outcomes (id INTEGER PRIMARY KEY, post_id INTEGER NOT NULL, "
        "service TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL, at INTEGER NOT NULL, "
        "record_key TEXT NOT NULL, link TEXT NOT NULL, account TEXT NOT NULL DEFAULT '');"
        "INSERT INTO posts VALUES (1, 'https://a.example/', 't', 'd', '', 5);"
        "INSERT INTO outcomes VALUES (1, 1, 'bluesky', 'posted', '', 6, 'k', 'l', 'a');"
        "PRAGMA user_version=2;";
    ASSERT_EQ(sqlite3_exec(db, v2, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string setAside;
  auto history = PostHistory::Open(path, &setAside);
  ASSERT_TRUE(history);
  EXPECT_EQ(setAside, "");
  EXPECT_FALSE(history->ReadOnly());
  EXPECT_EQ(history->LatestForAddress("https://a.example/").at("bluesky").link, "l");
  EXPECT_FALSE(history->Watched("https://blog.example/"));
  history->KeepFeedCheck(
      {"https://blog.example/", "https://blog.example/feed", "\"e\"", "", 7, "", 7},
      {{"urn:x", SeenEntry::State::kKnown, {"https://blog.example/x", "x", "", ""}, 7}});
  history.reset();
  const auto reopened = PostHistory::Open(path, nullptr);
  ASSERT_TRUE(reopened);
  ASSERT_TRUE(reopened->Watched("https://blog.example/"));
  EXPECT_EQ(reopened->Watched("https://blog.example/")->etag, "\"e\"");
  EXPECT_EQ(reopened->SeenEntryIds("https://blog.example/"), std::set<std::string>{"urn:x"});
}

struct IdCase {
  const char* what;
  const char* feed;
  const char* id;
};

TEST(FeedEntryIds, AnEntryIsNamedByItsGuidOrAtomIdElseByItsAddress) {
  const IdCase cases[] = {
      {"an RSS guid that is no permalink",
       "<rss><channel><item><link>https://b.example/1</link>"
       "<guid isPermaLink=\"false\"> tag:b.example,2024:1 </guid></item></channel></rss>",
       "tag:b.example,2024:1"},
      {"an RSS guid that is a permalink",
       "<rss><channel><item><link>https://b.example/1?utm=x</link>"
       "<guid>https://b.example/1</guid></item></channel></rss>",
       "https://b.example/1"},
      {"an RSS item without a guid",
       "<rss><channel><item><link>https://b.example/1</link></item></channel></rss>",
       "https://b.example/1"},
      {"an Atom id",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><id>urn:uuid:60a76c80</id>"
       "<link href=\"https://b.example/1\"/></entry></feed>",
       "urn:uuid:60a76c80"},
      {"an Atom entry without an id",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry>"
       "<link href=\"https://b.example/1\"/></entry></feed>",
       "https://b.example/1"},
      {"an RSS 1.0 item",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://purl.org/rss/1.0/\"><item rdf:about=\"https://b.example/about/1\">"
       "<link>https://b.example/1</link></item></rdf:RDF>",
       "https://b.example/about/1"},
  };
  for (const IdCase& c : cases) {
    const BlogFeed feed = ReadBlogFeed(c.feed, "https://b.example/feed");
    ASSERT_EQ(feed.posts.size(), 1u) << c.what;
    EXPECT_EQ(feed.posts[0].id, c.id) << c.what;
  }
}

struct ClockStep {
  const char* what;
  std::chrono::seconds wall;
  std::chrono::seconds mono;
  bool woke;
};

TEST(WakeNotice, TheWallClockAheadOfTheMonotonicOneIsAWaking) {
  const ClockStep steps[] = {
      {"a timer's tick", 60s, 60s, false},     {"an hour asleep", 3660s, 60s, true},
      {"a small adjustment", 90s, 60s, false}, {"the clock set back", -3600s, 60s, false},
      {"a short sleep", 200s, 60s, true},
  };
  WakeNotice notice;
  auto wall = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  auto mono = std::chrono::steady_clock::time_point(std::chrono::seconds(500));
  EXPECT_FALSE(notice.Woke(wall, mono)) << "the first look has nothing to compare with";
  for (const ClockStep& step : steps) {
    wall += step.wall;
    mono += step.mono;
    EXPECT_EQ(notice.Woke(wall, mono), step.woke) << step.what;
  }
}

}  // namespace
}  // namespace quillbay
