#pragma once
#include <wx/timer.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "publishing/feed_watch.h"
#include "services/share_address.h"
#include "widgets/page_bar_ui.h"

class wxButton;
class wxNotificationMessage;
class wxSizer;
class wxWindow;

namespace quillbay {

class AsyncHttpClient;

// The strip above the page that tells of a new entry when the desktop has no
// notification server: "Новая запись в блоге: <title>", "объявить", "позже".
class NewEntryBar : public PageBar {
 public:
  explicit NewEntryBar(wxWindow* parent);
  void Tell(const std::string& title);
  void Close();
  wxButton* AnnounceButton() const { return announce_; }
  wxButton* LaterButton() const { return later_; }

 private:
  wxButton* announce_ = nullptr;
  wxButton* later_ = nullptr;
};

// "следить за блогом" in the window: while it is on, the blog's feed is
// checked at start, every 15 minutes and when the computer wakes, each time
// on the HTTP client's workers; a new entry brings a desktop notification
// (or, without a notification server, the strip above the page) whose
// "объявить" puts the entry into the four fields as a new round, brings the
// window forward and opens the publishing window.
class BlogWatching {
 public:
  struct Hooks {
    std::function<void(const PostTexts&)> takeEntry;  // into the four fields, a new round
    std::function<void()> bringForward;
    std::function<void()> openPublishing;  // the publishing window; may be empty
    std::function<void()> statusChanged;   // a check ended, or watching was turned on or off
    // The new entries a check found and announces, newest first; may be
    // empty.
    std::function<void(const std::vector<PostTexts>&)> newEntries;
  };

  // The strip goes into `pageColumn` at `barIndex`, above the page. Without
  // a history (no file could be had) the run keeps one in memory.
  BlogWatching(wxWindow* window, wxSizer* pageColumn, std::size_t barIndex, PostHistory* history,
               Hooks hooks);
  ~BlogWatching();
  BlogWatching(const BlogWatching&) = delete;
  BlogWatching& operator=(const BlogWatching&) = delete;

  void SetBlog(const std::string& blogAddress);
  // On: a check at once. `fresh`: watching begins now, so what the feed
  // holds is known, not new.
  void SetOn(bool on, bool fresh);
  bool On() const { return on_; }
  // A check now, whatever the wait (the computer woke, or a test asks).
  void CheckNow();
  // What the last check said, for "сервисы"; "" while watching is off.
  std::string Status() const;

  // The clocks whose disagreement tells of a sleep; the system's by default.
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClocks(WallClock wall, MonotonicClock monotonic);
  // The timer's tick: a check when one is due, or when the computer woke.
  void Tick();

  FeedWatch& Watch() { return *watch_; }
  NewEntryBar* Bar() const { return bar_; }
  // How many checks have ended since the start.
  int ChecksDone() const { return checksDone_; }

 private:
  void Check();
  void OnChecked(const WatchOutcome& outcome);
  void Tell(const FeedPost& post);
  void Announce(const PostTexts& texts);
  void ShowNextOnBar();
  void Forget(int notice);

  wxWindow* window_;
  Hooks hooks_;
  std::unique_ptr<PostHistory> ownHistory_;
  std::unique_ptr<AsyncHttpClient> client_;
  std::unique_ptr<FeedWatch> watch_;
  NewEntryBar* bar_ = nullptr;
  bool on_ = false;
  int checksDone_ = 0;
  wxTimer tick_;
  WallClock wall_ = [] { return std::chrono::system_clock::now(); };
  MonotonicClock monotonic_ = [] { return std::chrono::steady_clock::now(); };
  WakeNotice wake_;
  int nextNotice_ = 0;
  std::map<int, std::unique_ptr<wxNotificationMessage>> notices_;
  std::deque<PostTexts> onBar_;  // the entries the strip tells of, the one shown first
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
