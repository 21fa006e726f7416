#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "adverts/feed_contents.h"
#include "adverts/http_client.h"
#include "adverts/line_buffer.h"
#include "common/link_opener.h"

namespace quillbay {

// The label shows this while the feed cannot be fetched. The label's caption
// is the only record of the offline state: a retry tick loads the feed
// exactly while the caption equals this text, byte for byte.
inline constexpr std::string_view OfflineAdvertText =
    "для корректной работы программы подключитесь к интернет";

inline constexpr int kAdvertTableSize = 25;

// Bytes read of a feed answer. A real feed is well under a kilobyte; a larger
// answer is cut here and its lines used as a shorter feed's would be.
inline constexpr std::size_t kFeedBodyLimit = 64 * 1024;

// "http://" + the advert server's host + the feed's path, on port 80.
std::string AdvertFeedAddress();

// The sponsor line's label as the feed sees it. Captions are UTF-8.
class AdvertLabel {
 public:
  virtual ~AdvertLabel() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
};

// A timer of the GUI thread's event loop. Starting a timer that runs already
// changes nothing: it keeps its phase. Nothing ever stops one.
class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;
  virtual void Start(std::chrono::milliseconds period, std::function<void()> tick) = 0;
  virtual bool IsRunning() const = 0;
};

struct FeedTimeLimits {
  // The start-up load's probe and read together: the window waits for them.
  std::chrono::milliseconds startUpLoad = std::chrono::seconds(5);
  // Each request of a retry.
  std::chrono::milliseconds request = std::chrono::seconds(5);
};

// The advert feed: its download, the advert tables, the offline retry
// (every 2 s), the rotation (every 6 s) and the click on
// the label. It runs on the GUI thread; its requests run in the background and
// their answers are applied on the GUI thread, one request at a time.
class AdvertFeed {
 public:
  using Answered = std::function<void(bool lineZeroFound)>;
  using Finished = std::function<void(std::exception_ptr failure)>;

  // Tests pass the address of a local server; the program passes
  // AdvertFeedAddress().
  AdvertFeed(std::unique_ptr<AsyncHttpClient> http, std::string feedUrl, AdvertLabel& label,
             std::unique_ptr<RepeatingTimer> retryTimer,
             std::unique_ptr<RepeatingTimer> rotationTimer, LinkOpener& opener,
             FeedTimeLimits limits = {});

  // Fetches the feed into the buffer; a failed request puts the offline text
  // on the label. Answers true when line 0 is not empty. Never fails.
  void ProbeAdvertFeed(Answered answered);
  // Fetches the feed again and applies it. A failed request or a count line
  // that does not convert is handed to `finished`, with nothing applied.
  void ReadAdvertFeed(Finished finished);
  // The start-up load: the probe, then the read or the offline state, within
  // the start-up limit. `finished` gets the read's failure, if any.
  void LoadAdvertFeed(Finished finished);

  // The retry tick. Failures end in the error box (ReportFailure); a count
  // line that does not convert is reported once per run.
  void OnRetryTimer();
  void OnRotationTimer();
  void OnLabelClicked();

  // A load or a request is under way.
  bool Busy() const { return loading_ || requesting_; }
  bool RetryTimerOn() const { return retryTimer_->IsRunning(); }
  bool RotationTimerOn() const { return rotationTimer_->IsRunning(); }
  const LineBuffer& Buffer() const { return buffer_; }

  std::int32_t AdvertCount() const { return advertCount_; }
  std::int32_t AdvertPosition() const { return advertPosition_; }
  const std::string& CurrentAdvertUrl() const { return currentAdvertUrl_; }
  // Entries 1 to 25, decoded to UTF-8; empty for any other k.
  std::string AdvertCaption(int k) const;
  std::string AdvertUrl(int k) const;

 private:
  void Request(AsyncHttpClient::Done done);
  void Apply(const FeedContents& contents);
  void EnterOfflineState();
  void ReportRetryFailure(std::exception_ptr failure);

  const std::string feedUrl_;
  LineBuffer buffer_;
  AdvertLabel& label_;
  LinkOpener& opener_;
  const FeedTimeLimits limits_;
  // Set while the start-up load runs: its requests share the time left.
  std::optional<std::chrono::steady_clock::time_point> loadDeadline_;
  bool loading_ = false;
  bool requesting_ = false;
  bool countFailureReported_ = false;

  // Indexed 1 to 25 like the feed's adverts; entry 0 is never used.
  std::array<std::string, kAdvertTableSize + 1> advertUrls_;
  std::array<std::string, kAdvertTableSize + 1> advertCaptions_;
  std::string currentAdvertUrl_;
  std::int32_t advertCount_ = 0;
  std::int32_t advertPosition_ = 0;
  // The last count from 1 to 10 that a read applied. advertCount_ keeps
  // whatever the last read converted, which may be outside the filled
  // entries, so the rotation steps within this one instead.
  std::int32_t filledCount_ = 0;

  // Last, so that they go first: a timer or an answer then never reaches a
  // feed that is being destroyed.
  std::unique_ptr<RepeatingTimer> retryTimer_;
  std::unique_ptr<RepeatingTimer> rotationTimer_;
  std::unique_ptr<AsyncHttpClient> http_;
};

}  // namespace quillbay
