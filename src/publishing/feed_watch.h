#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adverts/http_client.h"
#include "publishing/post_history.h"
#include "reading/feed_reading.h"
#include "reading/page_fetching.h"

namespace quillbay {

// How often the blog's feed is read, and how long the wait after failures
// grows: 15 minutes after the first, doubled after each next one, an hour at
// most.
inline constexpr std::chrono::minutes kWatchInterval{15};
inline constexpr std::chrono::minutes kWatchLongestWait{60};
// Of the new entries found at once, as many are announced; the rest are kept
// as not announced.
inline constexpr std::size_t kMostAnnouncedAtOnce = 3;
// As many of a feed's entries are remembered per read (a feed rarely holds
// more; libxml2's reader stops at 2000 anyway).
inline constexpr std::size_t kWatchedEntriesRead = 2000;

// What one check found.
struct WatchOutcome {
  bool notModified = false;            // the server answered 304: nothing was read
  bool firstRead = false;              // the entries found are known, not new
  std::vector<FeedPost> announced;     // the newest new ones, newest first
  std::vector<FeedPost> notAnnounced;  // the other new ones
  std::string failure;                 // "" when the feed was read
};

// Watches a blog's feed for new entries: finds the feed as "последние
// записи" does, then reads it with a conditional GET (the last answer's
// ETag and Last-Modified, kept in the history), within the feed reading's
// bounds. An entry is known by its id (FeedPost::id) in the history, so a
// restart, a reordered or re-dated feed or an edited entry is never new
// again; the entries of the first read are known, not new. Lives on the
// GUI thread; the requests run on the client's workers.
class FeedWatch {
 public:
  using Done = std::function<void(const WatchOutcome&)>;
  // Seconds since 1970 UTC, the wall clock the waits are counted on.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SystemSeconds();

  // With `post`, a feed is read on a worker thread and the rest is done on
  // the thread `post` hands tasks to (the one that asks); without, all of it
  // on the thread that asks.
  FeedWatch(AsyncHttpClient& client, PostHistory& history, Clock clock = &SystemSeconds,
            RequestBounds bounds = kBlogFeedBounds, GuiThreadPoster post = {});
  ~FeedWatch();
  FeedWatch(const FeedWatch&) = delete;
  FeedWatch& operator=(const FeedWatch&) = delete;

  // The blog watched, as the user gave its address; "" watches none. A new
  // address is checked at the next chance.
  void SetBlog(const std::string& blogAddress);
  const std::string& Blog() const { return blog_; }
  // Watching begins anew: what the feed holds at the next read is known.
  void BeginAfresh();

  // Starts a check when a blog is given, none is under way and the wait
  // after the last one is over; `done` then comes once, on this thread.
  bool CheckIfDue(Done done);
  bool Checking() const { return checking_; }
  // The next check is due at once, whatever the wait (the computer woke).
  void DueNow() { nextCheckAt_ = 0; }
  // When the next check is due (seconds since 1970); 0: at once.
  std::int64_t NextCheckAt() const { return nextCheckAt_; }
  // The wait after the last check: the interval, or longer after failures.
  std::chrono::seconds Wait() const;

  // "последняя проверка: <время>, ошибка: <что>", from the history, so that
  // it outlives a restart.
  std::string Status() const;

 private:
  void Read(WatchedBlog state, Done done);
  struct ParsedFeed {
    BlogFeed feed;
    std::string failure;
  };
  void Received(WatchedBlog state, const HttpAnswer& answer, const Done& done);
  static ParsedFeed ParseWatchedFeed(const std::string& body, const std::string& address,
                                     std::size_t bodyBytes);
  void Digest(WatchedBlog state, ParsedFeed parsed, const Done& done);
  void Finish(WatchedBlog state, WatchOutcome outcome, const std::vector<SeenEntry>& seen,
              const Done& done);
  std::string RequestFailure(const std::exception_ptr& failure, bool& gone) const;

  AsyncHttpClient& client_;
  PostHistory& history_;
  Clock clock_;
  RequestBounds bounds_;
  GuiThreadPoster post_;
  PostPageFetcher fetcher_;
  std::string blog_;
  bool checking_ = false;
  int failures_ = 0;  // in a row
  std::int64_t nextCheckAt_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "04.01.2027 05:10", in the computer's time zone.
std::string WatchTimeText(std::int64_t seconds);

// Whether the computer slept between two looks at the clocks: the wall
// clock went on further than the monotonic one, which stands still in sleep.
class WakeNotice {
 public:
  // True when, since the last call, the wall clock moved `margin` more than
  // the monotonic one.
  bool Woke(std::chrono::system_clock::time_point wall, std::chrono::steady_clock::time_point mono,
            std::chrono::seconds margin = std::chrono::seconds(60));

 private:
  bool looked_ = false;
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point mono_;
};

}  // namespace quillbay
