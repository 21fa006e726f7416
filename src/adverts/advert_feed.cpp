#include "adverts/advert_feed.h"

#include <algorithm>
#include <utility>

#include "adverts/int_conversion.h"
#include "common/failure_report.h"
#include "common/maker.h"

namespace quillbay {
namespace {
constexpr std::chrono::milliseconds kRetryPeriod(2000);
constexpr std::chrono::milliseconds kRotationPeriod(6000);
}  // namespace

std::string AdvertFeedAddress() {
  return std::string("http://") + maker::kAdvertServerHost + maker::kAdvertFeedPath;
}

AdvertFeed::AdvertFeed(std::unique_ptr<AsyncHttpClient> http, std::string feedUrl,
                       AdvertLabel& label, std::unique_ptr<RepeatingTimer> retryTimer,
                       std::unique_ptr<RepeatingTimer> rotationTimer, LinkOpener& opener,
                       FeedTimeLimits limits)
    : feedUrl_(std::move(feedUrl)),
      label_(label),
      opener_(opener),
      limits_(limits),
      retryTimer_(std::move(retryTimer)),
      rotationTimer_(std::move(rotationTimer)),
      http_(std::move(http)) {}

void AdvertFeed::Request(AsyncHttpClient::Done done) {
  auto time = limits_.request;
  if (loadDeadline_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *loadDeadline_ - std::chrono::steady_clock::now());
    time = std::clamp(left, std::chrono::milliseconds(1), time);
  }
  requesting_ = true;
  http_->Get(feedUrl_, {time, kFeedBodyLimit}, [this, done](HttpAnswer answer) {
    requesting_ = false;
    done(std::move(answer));
  });
}

void AdvertFeed::ProbeAdvertFeed(Answered answered) {
  buffer_.Clear();
  Request([this, answered](HttpAnswer answer) {
    if (answer.failure) {
      // Whatever went wrong, the probe only tells whether there is a feed;
      // the label is the one place a failed request shows.
      label_.SetCaption(std::string(OfflineAdvertText));
    } else {
      buffer_.AppendBody(answer.body);
    }
    answered(!buffer_.Line(0).empty());
  });
}

void AdvertFeed::ReadAdvertFeed(Finished finished) {
  // The probe's copy only decided whether to go on; this second copy is the
  // one applied.
  buffer_.Clear();
  Request([this, finished](HttpAnswer answer) {
    std::exception_ptr failure = answer.failure;
    if (!failure) {
      buffer_.AppendBody(answer.body);
      try {
        Apply(ReadFeedContents(buffer_));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    finished(failure);
  });
}

void AdvertFeed::Apply(const FeedContents& contents) {
  advertCount_ = contents.count;
  if (contents.adverts.empty()) return;
  for (int k = 1; k <= contents.count; ++k) {
    advertCaptions_[k] = contents.adverts[k - 1].caption;
    advertUrls_[k] = contents.adverts[k - 1].url;
  }
  filledCount_ = advertCount_;
  label_.SetCaption(advertCaptions_[1]);
  currentAdvertUrl_ = advertUrls_[1];
  if (advertCount_ >= 2) {
    advertPosition_ = 1;
    rotationTimer_->Start(kRotationPeriod, [this] { OnRotationTimer(); });
  }
}

void AdvertFeed::LoadAdvertFeed(Finished finished) {
  loading_ = true;
  loadDeadline_ = std::chrono::steady_clock::now() + limits_.startUpLoad;
  const auto end = [this, finished](std::exception_ptr failure) {
    loading_ = false;
    loadDeadline_.reset();
    finished(failure);
  };
  ProbeAdvertFeed([this, end](bool found) {
    if (found) {
      ReadAdvertFeed(end);
    } else {
      EnterOfflineState();
      end(nullptr);
    }
  });
}

void AdvertFeed::EnterOfflineState() {
  label_.SetCaption(std::string(OfflineAdvertText));
  advertUrls_[1].clear();
  retryTimer_->Start(kRetryPeriod, [this] { OnRetryTimer(); });
}

void AdvertFeed::OnRetryTimer() {
  // Once any advert is on show this tick costs one comparison and no request.
  if (label_.Caption() != OfflineAdvertText) return;
  // A request can outlast the period; the ticks that come meanwhile start
  // nothing.
  if (Busy()) return;
  loading_ = true;
  ProbeAdvertFeed([this](bool found) {
    if (!found) {
      loading_ = false;
      return;
    }
    ReadAdvertFeed([this](std::exception_ptr failure) {
      // Still loading while the box is up, so that the ticks its modal loop
      // delivers start no load behind it.
      if (failure) ReportRetryFailure(failure);
      loading_ = false;
    });
  });
}

void AdvertFeed::ReportRetryFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const NotAnIntegerError&) {
    // A page that is no feed (a captive portal's, say) answers every retry
    // alike; one box tells the user, more would bury the window.
    if (countFailureReported_) return;
    countFailureReported_ = true;
  } catch (...) {
  }
  ReportFailure(failure);
}

void AdvertFeed::OnRotationTimer() {
  // A read with a count outside 2 to 10 can leave the rotation running with a
  // position beyond the adverts it filled; start over at advert 1 then.
  if (filledCount_ < 1) return;
  if (advertPosition_ < 1 || advertPosition_ > filledCount_) advertPosition_ = 1;
  currentAdvertUrl_ = advertUrls_[advertPosition_];
  label_.SetCaption(advertCaptions_[advertPosition_]);
  advertPosition_ = advertPosition_ >= filledCount_ ? 1 : advertPosition_ + 1;
}

void AdvertFeed::OnLabelClicked() {
  // The address comes from the network: hand only web addresses to the
  // desktop, never a file, a program or another scheme's handler.
  if (currentAdvertUrl_.starts_with("http://") || currentAdvertUrl_.starts_with("https://")) {
    opener_.Open(currentAdvertUrl_);
  }
}

std::string AdvertFeed::AdvertCaption(int k) const {
  return k >= 1 && k <= kAdvertTableSize ? advertCaptions_[k] : std::string();
}

std::string AdvertFeed::AdvertUrl(int k) const {
  return k >= 1 && k <= kAdvertTableSize ? advertUrls_[k] : std::string();
}

}  // namespace quillbay
