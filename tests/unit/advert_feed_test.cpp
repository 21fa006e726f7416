#include "adverts/advert_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "adverts/background_http_client.h"
#include "adverts/int_conversion.h"
#include "common/app_error.h"
#include "common/cp1251.h"
#include "common/failure_report.h"
#include "common/maker.h"
#include "support/fixture_server.h"
#include "support/recording_link_opener.h"
#include "support/task_queue.h"
#include "support/test_text.h"

namespace {

using quillbay::AdvertFeed;
using quillbay::AdvertLabel;
using quillbay::AppError;
using quillbay::AsyncHttpClient;
using quillbay::BackgroundHttpClient;
using quillbay::HttpAnswer;
using quillbay::LineBuffer;
using quillbay::NotAnIntegerError;
using quillbay::OfflineAdvertText;
using quillbay::RepeatingTimer;
using quillbay::RequestBounds;
using quillbay::test::CountOf;
using quillbay::test::FixtureServer;
using quillbay::test::PercentEncode;
using quillbay::test::RecordingOpener;
using quillbay::test::TaskQueue;
using namespace std::chrono_literals;

// The caption the window gives the label before the first load.
const std::string kLabelAtStart = "реклама";
// Milliseconds, the unit of the test clock and of the fake timers' periods.
constexpr std::int64_t kSecond = 1000;

// One advert as the bytes that go into the feed, so text outside ASCII has to be in Windows-1251
// already.
struct Advert {
  std::string caption;
  std::string url;
};

// The captions differ from one another, so a test can tell from the label alone which advert is on
// show. Advert k stands at index k - 1.
std::vector<Advert> MakeAdverts(int n) {
  std::vector<Advert> adverts;
  for (int k = 1; k <= n; ++k) {
    adverts.push_back(
        {"Advert " + std::to_string(k), "http://sponsor" + std::to_string(k) + ".example/offer"});
  }
  return adverts;
}

// A feed as the maker's server writes it: every line ended by CR LF.
std::string FeedOf(const std::string& countLine, const std::vector<Advert>& adverts,
                   const std::vector<std::string>& extraLines = {}) {
  // The count line is written as given and need not agree with the number of adverts: a feed may
  // say 11 and carry 10.
  std::string text = countLine + "\r\n";
  for (const auto& a : adverts) text += a.caption + "\r\n" + a.url + "\r\n";
  for (const auto& line : extraLines) text += line + "\r\n";
  return text;
}

void Script(const FixtureServer& server, const std::string& command, int status,
            const std::string& body, const std::string& extraQuery = "") {
  // Percent-encoding carries line ends, ampersands and Windows-1251 bytes through the query
  // unchanged: "1" and CR LF become %31%0D%0A. extraQuery is appended as it stands, so it has to
  // begin with "&" and be encoded already.
  server.Control("/_control/" + command + "?status=" + std::to_string(status) +
                 "&body=" + PercentEncode(body) + extraQuery);
}

// Counts the opening fragment of each logged request. This is what reached the server, whereas
// CountingHttp::calls is what the feed asked for; a refused connection raises only the latter.
std::size_t RequestsSeenBy(const FixtureServer& server) {
  return CountOf(server.Control("/_control/requests"), "{\"method\":");
}

// Counts the feed's requests and remembers the bounds it asked for.
class CountingHttp : public AsyncHttpClient {
 public:
  explicit CountingHttp(std::unique_ptr<AsyncHttpClient> inner) : inner_(std::move(inner)) {}
  void Get(const std::string& url, RequestBounds bounds, Done done) override {
    // Counted before the request is passed on, so one that is refused or still held by the server
    // is included.
    ++calls;
    boundsAsked.push_back(bounds);
    inner_->Get(url, bounds, std::move(done));
  }
  int calls = 0;
  std::vector<RequestBounds> boundsAsked;

 private:
  std::unique_ptr<AsyncHttpClient> inner_;
};

class FakeLabel : public AdvertLabel {
 public:
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& utf8) override { caption = utf8; }
  // Starts with the window's own caption, so a label the feed has not touched differs from one
  // that shows an advert or the offline text.
  std::string caption = kLabelAtStart;
};

// A timer on the test's clock: it remembers when it was started, so the test
// can deliver its ticks at the times they fall due without waiting.
class FakeTimer : public RepeatingTimer {
 public:
  explicit FakeTimer(const std::int64_t& now) : now_(now) {}
  void Start(std::chrono::milliseconds period, std::function<void()> tick) override {
    // A second start while running changes neither period nor phase, so a repeated start does not
    // put off a tick that is already on its way.
    if (since_) return;
    since_ = now_;
    period_ = period.count();
    tick_ = std::move(tick);
  }
  bool IsRunning() const override { return since_.has_value(); }
  // The start itself is not a tick: started at 6000 with a period of 6000, the timer is due at
  // 12000 and 18000 but not at 6000. Testing since_ first also keeps the initial period of 0 out
  // of the modulo.
  bool DueAt(std::int64_t t) const { return since_ && t > *since_ && (t - *since_) % period_ == 0; }
  std::int64_t period() const { return period_; }
  // Needs a started timer. Before Start the function is empty, and calling it throws
  // std::bad_function_call. The clock is not consulted, so the caller asks DueAt first.
  void Tick() { tick_(); }

 private:
  // A reference to the fixture's clock, not a copy: moving that clock is all it takes to make
  // ticks due, and it has to outlive the timer.
  const std::int64_t& now_;
  std::int64_t period_ = 0;
  std::function<void()> tick_;
  std::optional<std::int64_t> since_;
};

class AdvertFeedTest : public ::testing::Test {
 protected:
  AdvertFeedTest() {
    UseServerAt(server_.BaseUrl());
    // The reporter is set outside the fixture but captures it, so the destructor has to take it
    // out before reported_ is destroyed.
    quillbay::SetFailureReporter(
        [this](const std::string& message) { reported_.push_back(message); });
  }
  ~AdvertFeedTest() override { quillbay::SetFailureReporter({}); }

  // Builds a feed with a fresh client and fresh timers. Called a second time it replaces the
  // constructor's feed, so the request count begins at 0 again and neither timer is running.
  void UseServerAt(const std::string& baseUrl, quillbay::FeedTimeLimits limits = {2s, 2s}) {
    auto http = std::make_unique<CountingHttp>(
        std::make_unique<BackgroundHttpClient>(guiThread_.Poster(), 1s));
    auto retryTimer = std::make_unique<FakeTimer>(now_);
    auto rotationTimer = std::make_unique<FakeTimer>(now_);
    // These raw pointers are taken before ownership moves into the feed, and they are valid only
    // as long as feed_ holds that feed.
    http_ = http.get();
    retryTimer_ = retryTimer.get();
    rotationTimer_ = rotationTimer.get();
    feed_ = std::make_unique<AdvertFeed>(
        std::move(http), baseUrl + quillbay::maker::kAdvertFeedPath, label_, std::move(retryTimer),
        std::move(rotationTimer), opener_, limits);
  }
  AdvertFeed& feed() { return *feed_; }
  const LineBuffer& buffer() { return feed().Buffer(); }

  void Serve(const std::string& body, int status = 200, const std::string& extraQuery = "") {
    // Sets the standing answer, given to request after request until the next Serve. An answer
    // scripted with "queue" is used up first.
    Script(server_, "set", status, body, extraQuery);
  }

  // Runs the GUI thread's tasks until the feed has nothing under way.
  void WaitUntilIdle() {
    // ASSERT_TRUE leaves only this function, so after a timeout the failure is recorded and the
    // calling test goes on.
    ASSERT_TRUE(guiThread_.RunUntil([&] { return !feed().Busy(); })) << "the feed never settled";
  }

  // The start-up load, waited for. Returns the failure it ended with.
  std::exception_ptr Load() {
    // The result is null for a good load, but also when the feed goes offline or reads a count it
    // does not use. Tests therefore check the label and the timers as well.
    bool finished = false;
    std::exception_ptr failure;
    feed().LoadAdvertFeed([&](std::exception_ptr f) {
      finished = true;
      failure = f;
    });
    EXPECT_TRUE(guiThread_.RunUntil([&] { return finished; })) << "the load never finished";
    return failure;
  }

  // An empty result means that no answer came in time. Callers compare with an optional holding
  // false, so a timeout does not pass for a "no".
  std::optional<bool> Probe() {
    std::optional<bool> answer;
    feed().ProbeAdvertFeed([&](bool found) { answer = found; });
    guiThread_.RunUntil([&] { return answer.has_value(); });
    return answer;
  }

  // One retry tick, waited for.
  void Tick1() {
    // Calls the handler directly, so the clock stands still and no rotation tick falls due.
    feed().OnRetryTimer();
    WaitUntilIdle();
  }

  // Moves the clock on in steps of a second up to `until`, delivering every
  // tick that falls due on the way, as the event loop would.
  void RunUntil(std::int64_t until) {
    // The argument is a time on the clock, not a duration: RunUntil(6000) after RunUntil(4000)
    // moves on by two seconds, and a second call with the same time does nothing.
    while (now_ + kSecond <= until) {
      now_ += kSecond;
      // The retry tick is delivered and waited for before the rotation is looked at, since the
      // load it causes may start the rotation in this very second. DueAt leaves out the start
      // time, so that rotation first ticks six seconds later.
      if (retryTimer_->DueAt(now_)) retryTimer_->Tick();
      WaitUntilIdle();
      if (rotationTimer_->DueAt(now_)) rotationTimer_->Tick();
    }
  }

  void ExpectTablesEmpty() {
    for (int k = 1; k <= quillbay::kAdvertTableSize; ++k) {
      EXPECT_EQ(feed().AdvertCaption(k), "") << k;
      EXPECT_EQ(feed().AdvertUrl(k), "") << k;
    }
  }

  void ExpectOffline() {
    EXPECT_EQ(label_.caption, OfflineAdvertText);
    EXPECT_TRUE(retryTimer_->IsRunning());
    EXPECT_FALSE(rotationTimer_->IsRunning());
    EXPECT_EQ(feed().AdvertUrl(1), "");
    // Clicks for real and expects nothing to open. The list of opened links is not cleared first,
    // so this helper suits only a test that has opened none so far.
    feed().OnLabelClicked();
    EXPECT_TRUE(opener_.opened.empty());
  }

  // Leaves the feed offline after a start-up load against an answer of 404.
  void StartOffline() {
    // The body would be a valid feed of one advert, so the offline label shows that a 404 answer
    // is not read. The clock does not move: called at time 0, this leaves retry ticks due at 2, 4
    // and 6 s.
    Serve("1\r\nNot this\r\nhttp://not.this.example/\r\n", 404);
    EXPECT_FALSE(Load());
    ASSERT_EQ(label_.caption, OfflineAdvertText);
  }

  FixtureServer server_{"feed_server.py"};
  TaskQueue guiThread_;
  FakeLabel label_;
  std::int64_t now_ = 0;
  RecordingOpener opener_;
  std::vector<std::string> reported_;
  CountingHttp* http_ = nullptr;
  FakeTimer* retryTimer_ = nullptr;
  FakeTimer* rotationTimer_ = nullptr;
  // Declared last and so destroyed first, because the feed is built on the label, the opener, the
  // clock and the task queue above.
  std::unique_ptr<AdvertFeed> feed_;
};

template <typename Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& info) {
  // GoogleTest makes this part of the test's name, so row names have to be unique within a table
  // and may hold only letters, digits and underscores.
  return info.param.name;
}

// Every case table below names its rows; failures print that name.
template <typename Param>
requires requires(const Param& p) { std::string_view(p.name); }
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The constraint
// keeps it away from types that have no name convertible to a string view.
std::ostream& operator<<(std::ostream& os, const Param& p) { return os << p.name; }

TEST(AdvertFeedAddress, IsPlainHttpOnTheDefaultPort) {
  const std::string address = quillbay::AdvertFeedAddress();
  const std::string host = quillbay::maker::kAdvertServerHost;
  EXPECT_EQ(address.rfind("http://" + host + "/", 0), 0u) << address;
  EXPECT_EQ(address.substr(7 + host.size()), "/quillbay_advert.txt");
}

// Feeds whose count is used: 1 to 10, in any form the conversion takes.
struct GoodFeed {
  const char* name;
  std::string countLine;
  int adverts;
  std::vector<std::string> extraLines;
};

class AdvertFeedGood : public AdvertFeedTest, public ::testing::WithParamInterface<GoodFeed> {};

TEST_P(AdvertFeedGood, LoadShowsTheFirstAdvertAfterTwoRequests) {
  const auto& p = GetParam();
  const auto adverts = MakeAdverts(p.adverts);
  Serve(FeedOf(p.countLine, adverts, p.extraLines));

  ASSERT_FALSE(Load());

  // The probe and the read are separate requests, even though the same answer serves both here.
  EXPECT_EQ(http_->calls, 2);
  EXPECT_EQ(RequestsSeenBy(server_), 2u);
  EXPECT_EQ(feed().AdvertCount(), p.adverts);
  EXPECT_EQ(label_.caption, adverts[0].caption);
  EXPECT_EQ(feed().CurrentAdvertUrl(), adverts[0].url);
  for (int k = 1; k <= quillbay::kAdvertTableSize; ++k) {
    const bool filled = k <= p.adverts;
    EXPECT_EQ(feed().AdvertCaption(k), filled ? adverts[k - 1].caption : "") << k;
    EXPECT_EQ(feed().AdvertUrl(k), filled ? adverts[k - 1].url : "") << k;
  }
  EXPECT_FALSE(retryTimer_->IsRunning());
  EXPECT_EQ(rotationTimer_->IsRunning(), p.adverts >= 2);
  // The position is the advert that the next tick will show. After a load it is 1 although advert
  // 1 is on show already, so the first tick repeats it and advert 1 stays for 2 * 6 = 12 s. A
  // single advert does not rotate and leaves the position at 0.
  EXPECT_EQ(feed().AdvertPosition(), p.adverts >= 2 ? 1 : 0);
  feed().OnLabelClicked();
  EXPECT_EQ(opener_.opened, std::vector<std::string>{adverts[0].url});
}

TEST_P(AdvertFeedGood, AdvertOneStaysTwelveSecondsThenEachSixAndClicksOpenTheOneOnShow) {
  const auto& p = GetParam();
  const int n = p.adverts;
  const auto adverts = MakeAdverts(n);
  Serve(FeedOf(p.countLine, adverts, p.extraLines));
  ASSERT_FALSE(Load());

  // Sample the label every second, clicking each time, up to the end of the
  // (n + 2)th advert shown.
  const std::int64_t end = 12 * kSecond + 6 * kSecond * (n + 1) - kSecond;
  struct Run {
    std::string caption;
    std::int64_t seconds;
    bool operator==(const Run&) const = default;
  };
  // Samples in a row with the same caption are folded into one run. For two adverts the end is 12
  // + 6 * 3 - 1 = 29 s; with the one at 0 s that makes 30 samples, in runs of 12, 6, 6 and 6.
  std::vector<Run> runs;
  for (std::int64_t t = 0; t <= end; t += kSecond) {
    RunUntil(t);
    if (runs.empty() || runs.back().caption != label_.caption) runs.push_back({label_.caption, 0});
    ++runs.back().seconds;
    feed().OnLabelClicked();
    std::string urlOnShow;
    for (const auto& a : adverts) {
      if (a.caption == label_.caption) urlOnShow = a.url;
    }
    ASSERT_FALSE(opener_.opened.empty());
    EXPECT_EQ(opener_.opened.back(), urlOnShow) << "at " << t << " ms";
  }

  std::vector<Run> expected;
  if (n == 1) {
    // With one advert the caption does not change, so all samples form a single run: the end is 23
    // s, which gives 24 of them.
    expected.push_back({adverts[0].caption, end / kSecond + 1});
  } else {
    expected.push_back({adverts[0].caption, 12});
    // The index starts at advert 2 and wraps round: for three adverts the loop gives 2, 3, 1 and
    // 2.
    for (int j = 0; j <= n; ++j) expected.push_back({adverts[(j + 1) % n].caption, 6});
  }
  ASSERT_EQ(runs.size(), expected.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].caption, expected[i].caption) << "run " << i;
    EXPECT_EQ(runs[i].seconds, expected[i].seconds) << "run " << i;
  }
  EXPECT_EQ(http_->calls, 2) << "the rotation makes no request";
}

// The count may carry leading blanks, a plus sign or a hexadecimal prefix: "$A" is 10 and "0x3" is
// 3. The last row has more lines than its count needs, and the surplus must not reach the tables.
INSTANTIATE_TEST_SUITE_P(
    AdvertCounts, AdvertFeedGood,
    ::testing::Values(GoodFeed{"Count1", "1", 1, {}}, GoodFeed{"Count2", "2", 2, {}},
                      GoodFeed{"Count3", "3", 3, {}}, GoodFeed{"Count10", "10", 10, {}},
                      GoodFeed{"LeadingBlanks", "   2", 2, {}}, GoodFeed{"PlusSign", "+2", 2, {}},
                      GoodFeed{"DollarHex", "$A", 10, {}}, GoodFeed{"ZeroXHex", "0x3", 3, {}},
                      GoodFeed{"LinesAfterTheAdvertsIgnored",
                               "1",
                               1,
                               {"Stray caption", "http://stray.example/", "7"}}),
    CaseName<GoodFeed>);

TEST_F(AdvertFeedTest, CountTenFillsAllTenFromTwentyOneLines) {
  const auto adverts = MakeAdverts(10);
  const std::string feedText = FeedOf("10", adverts);
  ASSERT_EQ(CountOf(feedText, "\r\n"), 21u);
  Serve(feedText);
  ASSERT_FALSE(Load());
  EXPECT_EQ(buffer().Line(19), adverts[9].caption);
  EXPECT_EQ(feed().AdvertCaption(10), buffer().Line(19));
  EXPECT_EQ(feed().AdvertUrl(10), buffer().Line(20));
  EXPECT_EQ(feed().AdvertCaption(11), "");
}

TEST_F(AdvertFeedTest, CountThreeWithThreeLinesReadsTheMissingOnesAsEmpty) {
  // A count of 3 calls for seven lines and only four arrive. The load still succeeds.
  Serve("3\r\nFirst\r\nhttp://first.example/\r\nSecond\r\n");
  ASSERT_FALSE(Load());
  EXPECT_EQ(feed().AdvertCount(), 3);
  EXPECT_EQ(feed().AdvertCaption(1), "First");
  EXPECT_EQ(feed().AdvertUrl(1), "http://first.example/");
  EXPECT_EQ(feed().AdvertCaption(2), "Second");
  EXPECT_EQ(feed().AdvertUrl(2), "");
  EXPECT_EQ(feed().AdvertCaption(3), "");
  EXPECT_EQ(feed().AdvertUrl(3), "");

  // Advert 3 gets its turn from 18 s with an empty caption, and its empty
  // address opens nothing.
  RunUntil(18 * kSecond);
  EXPECT_EQ(label_.caption, "");
  EXPECT_EQ(feed().CurrentAdvertUrl(), "");
  opener_.opened.clear();
  feed().OnLabelClicked();
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(AdvertFeedTest, Windows1251TextsAreDecoded) {
  // "Привет", "http://sponsor.example/?q=тест", "Ёлка" in Windows-1251.
  Serve(
      "2\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\nhttp://sponsor.example/?q=\xF2\xE5\xF1\xF2\r\n"
      "\xA8\xEB\xEA\xE0\r\nhttp://e.example/\r\n");
  ASSERT_FALSE(Load());
  EXPECT_EQ(label_.caption, "Привет");
  EXPECT_EQ(feed().CurrentAdvertUrl(), "http://sponsor.example/?q=тест");
  feed().OnLabelClicked();
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"http://sponsor.example/?q=тест"});
  // The tick at 6 s shows advert 1 again, and the one at 12 s brings advert 2.
  RunUntil(12 * kSecond);
  EXPECT_EQ(label_.caption, "Ёлка");
}

// Counts that convert but are not used.
struct UnusedCount {
  const char* name;
  std::string countLine;
  // What the line converts to. AdvertCount() reports it even though no advert is taken over.
  std::int32_t value;
};

class AdvertFeedUnusedCount : public AdvertFeedTest,
                              public ::testing::WithParamInterface<UnusedCount> {};

TEST_P(AdvertFeedUnusedCount, AtStartUpNothingChangesAndNoTimerStarts) {
  const auto& p = GetParam();
  Serve(FeedOf(p.countLine, MakeAdverts(10)));
  ASSERT_FALSE(Load());
  EXPECT_EQ(feed().AdvertCount(), p.value);
  EXPECT_EQ(label_.caption, kLabelAtStart);
  EXPECT_EQ(feed().CurrentAdvertUrl(), "");
  EXPECT_EQ(feed().AdvertPosition(), 0);
  EXPECT_FALSE(retryTimer_->IsRunning());
  EXPECT_FALSE(rotationTimer_->IsRunning());
  // Ten adverts followed the count line, so empty tables come from the count and not from a lack
  // of text.
  ExpectTablesEmpty();
  EXPECT_EQ(RequestsSeenBy(server_), 2u);
  feed().OnLabelClicked();
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_P(AdvertFeedUnusedCount, ThroughTheRetryEveryTickMakesTwoRequests) {
  const auto& p = GetParam();
  StartOffline();
  Serve(FeedOf(p.countLine, MakeAdverts(10)));
  for (int tick = 1; tick <= 3; ++tick) {
    // Ticks fall at 2, 4 and 6 s, and each sends a probe and a read, so the calls go from 1 to 3,
    // 5 and 7. The offline text is still on the label, which is what makes the next tick load
    // again.
    RunUntil(tick * 2 * kSecond);
    EXPECT_EQ(http_->calls, 1 + 2 * tick);
    EXPECT_EQ(feed().AdvertCount(), p.value);
    ExpectOffline();
  }
}

INSTANTIATE_TEST_SUITE_P(AdvertCounts, AdvertFeedUnusedCount,
                         ::testing::Values(UnusedCount{"Zero", "0", 0},
                                           UnusedCount{"Eleven", "11", 11},
                                           UnusedCount{"MinusOne", "-1", -1},
                                           UnusedCount{"DollarHex1A", "$1A", 0x1A},
                                           UnusedCount{"ZeroXHex10", "0x10", 0x10}),
                         CaseName<UnusedCount>);

// Count lines that do not convert.
struct BadCount {
  const char* name;
  std::string countLine;
  std::string shown;  // the line in the message, UTF-8
};

class AdvertFeedBadCount : public AdvertFeedTest, public ::testing::WithParamInterface<BadCount> {
 protected:
  std::string ExpectedMessage() const {
    return "'" + GetParam().shown + "' is not a valid integer value";
  }
};

TEST_P(AdvertFeedBadCount, AtStartUpTheFailurePassesToTheCaller) {
  const auto& p = GetParam();
  Serve(FeedOf(p.countLine, MakeAdverts(2)));
  const std::exception_ptr failure = Load();
  ASSERT_TRUE(failure) << "the load did not fail";
  try {
    // An exception of another type is not caught below and fails the test by leaving it.
    std::rethrow_exception(failure);
  } catch (const NotAnIntegerError& e) {
    EXPECT_EQ(std::string(e.what()), ExpectedMessage());
  }
  EXPECT_TRUE(reported_.empty()) << "the caller reports it";
  // The buffer keeps the bytes as they were received. In the Cyrillic row that is Windows-1251,
  // while the message quotes the same line in UTF-8.
  EXPECT_EQ(buffer().Line(0), p.countLine) << "the buffer holds the new body";
  EXPECT_EQ(feed().AdvertCount(), 0);
  EXPECT_EQ(label_.caption, kLabelAtStart);
  EXPECT_FALSE(retryTimer_->IsRunning());
  EXPECT_FALSE(rotationTimer_->IsRunning());
  ExpectTablesEmpty();
  EXPECT_EQ(http_->calls, 2);
}

TEST_P(AdvertFeedBadCount, ThroughTheRetryItIsReportedOnceAndTheRetryGoesOn) {
  StartOffline();
  Serve(FeedOf(GetParam().countLine, MakeAdverts(2)));
  for (int tick = 1; tick <= 3; ++tick) {
    Tick1();
    // Comparing the whole list after each tick catches a repeat: the three ticks fail in the same
    // way, yet the list stays at one entry.
    EXPECT_EQ(reported_, std::vector<std::string>{ExpectedMessage()}) << "tick " << tick;
    EXPECT_EQ(http_->calls, 1 + 2 * tick);
    ExpectOffline();
  }
}

// A blank is refused after the number, though blanks in front of it are accepted. The last two
// rows sit on either side of the quoting limit: 40 sevens and an "x" make 41 characters and are
// cut, while 39 sevens and an "x" make 40 and are quoted whole.
INSTANTIATE_TEST_SUITE_P(
    AdvertCountLines, AdvertFeedBadCount,
    ::testing::Values(BadCount{"TrailingBlank", "2 ", "2 "}, BadCount{"Letters", "abc", "abc"},
                      BadCount{"DigitsThenLetters", "2x", "2x"}, BadCount{"Blank", "   ", "   "},
                      BadCount{"Cyrillic", "\xE4\xE2\xE0", "два"},
                      BadCount{"CaptivePortalPage", "<!DOCTYPE html>", "<!DOCTYPE html>"},
                      // 40 characters are quoted, then "…".
                      BadCount{"LongLine", std::string(40, '7') + "x", std::string(40, '7') + "…"},
                      BadCount{"FortyCharacters", std::string(39, '7') + "x",
                               std::string(39, '7') + "x"}),
    CaseName<BadCount>);

// Answers that leave the feed unreachable.
struct Unreachable {
  const char* name;
  int status;
  std::string body;
  std::string extraQuery;
  bool requestFailed;  // as opposed to an answer with nothing on line 0
};

// A feed that would load under status 200, so the rows with 404, 500 and 302 show that the status
// alone rules it out. Behind an additional empty first line it must not be used either.
const std::string kGoodBody = "1\r\nCaption\r\nhttp://sponsor.example/\r\n";

class AdvertFeedUnreachable : public AdvertFeedTest,
                              public ::testing::WithParamInterface<Unreachable> {
 protected:
  // SetUp runs after the fixture's constructor, so the server is already there when the row's
  // answer is scripted.
  void SetUp() override {
    const auto& p = GetParam();
    Serve(p.body, p.status, p.extraQuery);
  }
};

TEST_P(AdvertFeedUnreachable, ProbeAnswersFalseAndOnlyAFailedRequestShowsOnTheLabel) {
  EXPECT_EQ(Probe(), std::optional<bool>(false));
  EXPECT_EQ(label_.caption,
            GetParam().requestFailed ? std::string(OfflineAdvertText) : kLabelAtStart);
  EXPECT_EQ(buffer().Line(0), "");
  // Counting at the server shows as well that the redirect is not followed: a visit to /elsewhere
  // would be a second request there, while the client's count would stay at 1.
  EXPECT_EQ(RequestsSeenBy(server_), 1u);
}

TEST_P(AdvertFeedUnreachable, StartUpGoesOfflineAndEachTickMakesOneRequest) {
  ASSERT_FALSE(Load());
  EXPECT_EQ(http_->calls, 1);
  ExpectOffline();
  RunUntil(6 * kSecond);
  // One call at start-up and one for each tick at 2, 4 and 6 s. The probe fails every time, so no
  // read follows it.
  EXPECT_EQ(http_->calls, 4);
  EXPECT_EQ(RequestsSeenBy(server_), 4u);
  ExpectOffline();
}

INSTANTIATE_TEST_SUITE_P(
    AdvertAnswers, AdvertFeedUnreachable,
    ::testing::Values(Unreachable{"NotFound", 404, kGoodBody, "", true},
                      Unreachable{"ServerError", 500, kGoodBody, "", true},
                      Unreachable{"Redirect", 302, kGoodBody, "&location=/elsewhere", true},
                      Unreachable{"EmptyBody", 200, "", "", false},
                      Unreachable{"EmptyFirstLine", 200, "\r\n" + kGoodBody, "", false}),
    CaseName<Unreachable>);

TEST_F(AdvertFeedTest, OfflineAtStartThenTheServerComesUp) {
  int port = 0;
  {
    // Starting a server and ending it at the close of this block yields a port where connections
    // are refused and which the later server can take over.
    FixtureServer gone("feed_server.py");
    port = gone.port();
  }
  UseServerAt("http://127.0.0.1:" + std::to_string(port));

  ASSERT_FALSE(Load());
  EXPECT_EQ(http_->calls, 1);
  ExpectOffline();
  RunUntil(4 * kSecond);
  EXPECT_EQ(http_->calls, 3) << "one refused request per tick";
  ExpectOffline();

  FixtureServer revived("feed_server.py", {"--port", std::to_string(port)});
  const auto adverts = MakeAdverts(2);
  Script(revived, "set", 200, FeedOf("2", adverts));

  RunUntil(6 * kSecond);
  // Three refused probes so far, then a probe and a read at 6 s, since this time the probe
  // succeeds.
  EXPECT_EQ(http_->calls, 5);
  EXPECT_EQ(RequestsSeenBy(revived), 2u);
  EXPECT_EQ(label_.caption, adverts[0].caption);
  EXPECT_TRUE(rotationTimer_->IsRunning());
  feed().OnLabelClicked();
  EXPECT_EQ(opener_.opened, std::vector<std::string>{adverts[0].url});

  RunUntil(10 * kSecond);
  EXPECT_EQ(http_->calls, 5) << "ticks after the load only compare the caption";
  EXPECT_EQ(RequestsSeenBy(revived), 2u);
  EXPECT_TRUE(retryTimer_->IsRunning());
  // The rotation was switched on at 6 s: advert 2 from 18 s.
  RunUntil(17 * kSecond);
  EXPECT_EQ(label_.caption, adverts[0].caption);
  // The tick at 12 s only repeats advert 1, as after a start-up load.
  RunUntil(18 * kSecond);
  EXPECT_EQ(label_.caption, adverts[1].caption);
}

TEST_F(AdvertFeedTest, AFailedSecondRequestPassesToTheCallerAndChangesNothing) {
  // The queued answer goes to the probe alone; the read that follows gets the standing answer of
  // 500.
  Script(server_, "queue", 200, FeedOf("2", MakeAdverts(2)));
  Serve(kGoodBody, 500);
  const std::exception_ptr failure = Load();
  ASSERT_TRUE(failure);
  // A failed probe takes the feed offline and is no failure to the caller. Once the probe has
  // succeeded, a failed read is handed over as an exception and no retry starts.
  EXPECT_THROW(std::rethrow_exception(failure), AppError);
  EXPECT_EQ(http_->calls, 2);
  EXPECT_EQ(buffer().Text(), "") << "the buffer stays empty";
  EXPECT_EQ(feed().AdvertCount(), 0);
  EXPECT_EQ(label_.caption, kLabelAtStart);
  EXPECT_FALSE(retryTimer_->IsRunning());
  EXPECT_FALSE(rotationTimer_->IsRunning());
  ExpectTablesEmpty();
}

TEST_F(AdvertFeedTest, GoingOfflineClearsTheFirstAddress) {
  Serve(kGoodBody);
  ASSERT_FALSE(Load());
  ASSERT_EQ(feed().AdvertUrl(1), "http://sponsor.example/");
  Serve("", 404);
  ASSERT_FALSE(Load());
  // The address is cleared while the caption of the last good load stays in the table behind the
  // offline text.
  EXPECT_EQ(feed().AdvertUrl(1), "");
  EXPECT_EQ(feed().AdvertCaption(1), "Caption");
  EXPECT_EQ(label_.caption, OfflineAdvertText);
  EXPECT_TRUE(retryTimer_->IsRunning());
}

TEST_F(AdvertFeedTest, RotationTickBeforeAnyAdvertChangesNothing) {
  feed().OnRotationTimer();
  EXPECT_EQ(label_.caption, kLabelAtStart);
  EXPECT_EQ(feed().CurrentAdvertUrl(), "");
  // Position 0 means that no rotation has been set up, so a tick has no advert to move to.
  EXPECT_EQ(feed().AdvertPosition(), 0);
}

// The address a click hands to the desktop comes from the network: only web
// addresses may go.
struct ClickCase {
  const char* name;
  std::string address;
  bool opens;
};

class AdvertFeedClick : public AdvertFeedTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(AdvertFeedClick, OpensOnlyWebAddresses) {
  const auto& p = GetParam();
  Serve(FeedOf("1", {{"Caption", p.address}}));
  ASSERT_FALSE(Load());
  // The address is kept exactly as the feed gave it, leading blank included. It is judged at the
  // click, not at the load.
  ASSERT_EQ(feed().CurrentAdvertUrl(), p.address);
  feed().OnLabelClicked();
  EXPECT_EQ(opener_.opened,
            p.opens ? std::vector<std::string>{p.address} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    AdvertAddresses, AdvertFeedClick,
    ::testing::Values(ClickCase{"Http", "http://sponsor.example/", true},
                      ClickCase{"Https", "https://sponsor.example/page?q=1", true},
                      ClickCase{"Empty", "", false},
                      ClickCase{"Ftp", "ftp://sponsor.example/", false},
                      ClickCase{"File", "file:///etc/passwd", false},
                      ClickCase{"Javascript", "javascript:alert(1)", false},
                      ClickCase{"Mailto", "mailto:sponsor@example.com", false},
                      ClickCase{"LeadingBlank", " http://sponsor.example/", false},
                      ClickCase{"NoScheme", "sponsor.example", false},
                      ClickCase{"ProgramPath", "/usr/bin/xterm", false},
                      ClickCase{"OneSlash", "http:/sponsor.example", false},
                      ClickCase{"HttpsNoSlashes", "https:sponsor.example", false}),
    CaseName<ClickCase>);

// A later load that reads a count outside 2 to 10 while the rotation runs.
// It can only happen when advert 1's caption is the offline text itself.
struct LaterFeed {
  const char* name;
  std::string countLine;
  std::int32_t count;
};

class AdvertFeedRotationAfterLaterLoad : public AdvertFeedTest,
                                         public ::testing::WithParamInterface<LaterFeed> {};

TEST_P(AdvertFeedRotationAfterLaterLoad, StaysWithinTheFilledAdverts) {
  const auto& p = GetParam();
  StartOffline();
  // The feed is read as Windows-1251, so the offline text is converted before it is sent. Once
  // loaded it is on the label as advert 1, and the next retry tick takes it for the offline state
  // and loads again.
  const std::vector<Advert> first = {
      {quillbay::Utf8ToCp1251(OfflineAdvertText), "http://first1.example/"},
      {"First 2", "http://first2.example/"},
      {"First 3", "http://first3.example/"},
  };
  Serve(FeedOf("3", first));
  Tick1();
  ASSERT_EQ(label_.caption, OfflineAdvertText);
  ASSERT_TRUE(rotationTimer_->IsRunning());
  feed().OnRotationTimer();  // shows advert 1 again; advert 2 is next
  ASSERT_EQ(feed().AdvertPosition(), 2);

  const std::vector<Advert> later = {{"Later 1", "http://later1.example/"}};
  Serve(FeedOf(p.countLine, later));
  const int callsBefore = http_->calls;
  Tick1();
  ASSERT_EQ(http_->calls, callsBefore + 2) << "the offline caption made the tick load";
  ASSERT_EQ(feed().AdvertCount(), p.count);

  // Count 1 fills advert 1 alone; any other count fills nothing, and the
  // three adverts of the first feed stay the ones that hold an advert.
  std::vector<std::string> cycle;
  if (p.count == 1) {
    cycle = {"Later 1"};
  } else {
    cycle = {std::string(OfflineAdvertText), "First 2", "First 3"};
  }
  const int filled = static_cast<int>(cycle.size());
  // Count 1 brings the rotation back to advert 1. After an unused count it carries on from
  // position 2: First 2, First 3, the offline text, then First 2 again.
  int shown = p.count == 1 ? 0 : 1;  // index in `cycle` of the next advert
  // Enough ticks to go round the whole table several times. A rotation that ran past the filled
  // adverts would show an empty caption or, after count 1, the leftover "First 2".
  for (int tick = 0; tick < 3 * quillbay::kAdvertTableSize; ++tick) {
    feed().OnRotationTimer();
    EXPECT_EQ(label_.caption, cycle[shown]) << "tick " << tick;
    EXPECT_GE(feed().AdvertPosition(), 1);
    EXPECT_LE(feed().AdvertPosition(), filled);
    shown = (shown + 1) % filled;
  }
  EXPECT_EQ(feed().AdvertCaption(2), "First 2") << "entries above the count keep what they had";
}

INSTANTIATE_TEST_SUITE_P(AdvertCounts, AdvertFeedRotationAfterLaterLoad,
                         ::testing::Values(LaterFeed{"One", "1", 1}, LaterFeed{"Zero", "0", 0},
                                           LaterFeed{"Eleven", "11", 11},
                                           LaterFeed{"MinusOne", "-1", -1}),
                         CaseName<LaterFeed>);

// Servers that misbehave as real ones do.

TEST_F(AdvertFeedTest, WhileARetryHangsFurtherTicksStartNothing) {
  StartOffline();
  const auto adverts = MakeAdverts(2);
  // The server takes the request but holds its answer back until the release below, which keeps
  // the feed busy for as long as the test needs.
  Serve(FeedOf("2", adverts), 200, "&hold=1");
  feed().OnRetryTimer();
  // The start-up probe, then this tick's.
  ASSERT_TRUE(guiThread_.RunUntil([&] { return RequestsSeenBy(server_) == 2; }));
  for (int tick = 0; tick < 3; ++tick) {
    feed().OnRetryTimer();
    // Gives a request that should not have been sent time to reach the server before the count is
    // checked.
    guiThread_.RunFor(50ms);
  }
  EXPECT_TRUE(feed().Busy());
  EXPECT_EQ(RequestsSeenBy(server_), 2u) << "one request at a time";
  EXPECT_EQ(label_.caption, OfflineAdvertText);

  server_.Control("/_control/release");
  WaitUntilIdle();
  EXPECT_EQ(http_->calls, 3) << "the start-up probe, then this tick's probe and read";
  EXPECT_EQ(label_.caption, adverts[0].caption);
  EXPECT_TRUE(reported_.empty());
}

// Bodies past the limit: the lines that arrived are used as a shorter feed's.
struct LargeBody {
  const char* name;
  std::string head;        // the feed's first bytes
  std::string filler;      // what follows, over and over
  std::string extraQuery;  // "&repeat=N" or "&endless=1"
  std::string caption1, url1, caption2;
};

const std::string kLongCaption(70000, 'c');

class AdvertFeedLargeBody : public AdvertFeedTest,
                            public ::testing::WithParamInterface<LargeBody> {};

TEST_P(AdvertFeedLargeBody, TheLinesWithinTheLimitAreUsedAndTheLoadEnds) {
  const auto& p = GetParam();
  // The prefix is sent once and the body is what repeats, so a valid head can be followed by as
  // much filler as a row wants. Script passes only a body, so the command is put together here.
  server_.Control("/_control/set?status=200&prefix=" + PercentEncode(p.head) +
                  "&body=" + PercentEncode(p.filler) + p.extraQuery);
  ASSERT_FALSE(Load());
  EXPECT_EQ(http_->calls, 2);
  EXPECT_LE(buffer().Text().size(), quillbay::kFeedBodyLimit + 2);
  EXPECT_EQ(label_.caption, p.caption1);
  EXPECT_EQ(feed().AdvertUrl(1), p.url1);
  EXPECT_EQ(feed().AdvertCaption(2), p.caption2);
  // The probe and the read both have to ask for the limit, since each of them receives the
  // oversized body.
  for (const auto& bounds : http_->boundsAsked)
    EXPECT_EQ(bounds.bodyBytes, quillbay::kFeedBodyLimit);
}

// In the last row the count and its line end take 3 bytes, which leaves the limit minus 3 for the
// caption. The count of 2 still stands, so the address and the second advert are read as empty.
// The endless row can load only because reading stops at the limit.
INSTANTIATE_TEST_SUITE_P(
    AdvertAnswers, AdvertFeedLargeBody,
    ::testing::Values(LargeBody{"LineBreaksAfterAValidHead",
                                "2\r\nOne\r\nhttp://one.example/\r\nTwo\r\n", "\r\n",
                                "&repeat=1000000", "One", "http://one.example/", "Two"},
                      LargeBody{"EndlessLineBreaks", "2\r\nOne\r\nhttp://one.example/\r\nTwo\r\n",
                                "\r\n", "&endless=1", "One", "http://one.example/", "Two"},
                      // The limit falls inside advert 1's caption: it ends there, and
                      // everything after it reads as empty.
                      LargeBody{"CaptionPastTheLimit", "2\r\n", "c", "&repeat=70000",
                                std::string(quillbay::kFeedBodyLimit - 3, 'c'), "", ""}),
    CaseName<LargeBody>);

TEST_F(AdvertFeedTest, AFirstLineOfAMegabyteIsQuotedCut) {
  server_.Control("/_control/set?status=200&prefix=7&prefix_repeat=1000000&body=x%0D%0A");
  const std::exception_ptr failure = Load();
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const NotAnIntegerError& e) {
    EXPECT_EQ(std::string(e.what()),
              "'" + std::string(40, '7') + "…' is not a valid integer value");
  }
  EXPECT_EQ(buffer().Line(0).size(), quillbay::kFeedBodyLimit);
}

TEST_F(AdvertFeedTest, TheStartUpLoadEndsWithinOneLimitForBothRequests) {
  const auto limit = 1500ms;
  UseServerAt(server_.BaseUrl(), {limit, 5s});
  // The probe drips a byte every 5 ms, so it takes a measurable share of the
  // limit (answered at once, it could leave the read the same whole
  // milliseconds); the read drips a byte every 300 ms and would take far
  // longer than the limit.
  const std::string body = FeedOf("1", MakeAdverts(1));
  Script(server_, "queue", 200, body, "&drip_ms=5");
  Serve(body, 200, "&drip_ms=300");
  const auto start = std::chrono::steady_clock::now();
  const std::exception_ptr failure = Load();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(failure) << "the read ran out of time";
  EXPECT_LT(took, limit + 1s);
  ASSERT_EQ(http_->boundsAsked.size(), 2u);
  EXPECT_LE(http_->boundsAsked[0].time, limit);
  EXPECT_GT(http_->boundsAsked[0].time, limit - 100ms);
  EXPECT_LT(http_->boundsAsked[1].time, http_->boundsAsked[0].time);
  EXPECT_GT(http_->boundsAsked[1].time, 0ms);
  // Requests of the retries get the whole per-request limit.
  StartOffline();
  Tick1();
  EXPECT_EQ(http_->boundsAsked.back().time, 5s);
}

TEST_F(AdvertFeedTest, ADestroyedFeedGetsNoAnswer) {
  StartOffline();
  Serve(FeedOf("1", MakeAdverts(1)), 200, "&hold=1");
  feed().OnRetryTimer();
  ASSERT_TRUE(guiThread_.RunUntil([&] { return RequestsSeenBy(server_) == 2; }));
  // Takes the client and both timers with it, so http_, retryTimer_ and rotationTimer_ must not be
  // used from here on. The label belongs to the fixture and can still be read.
  feed_.reset();
  server_.Control("/_control/release");
  // Were an answer delivered, it would reach the destroyed feed.
  guiThread_.RunFor(300ms);
  EXPECT_EQ(label_.caption, OfflineAdvertText);
}

}  // namespace
