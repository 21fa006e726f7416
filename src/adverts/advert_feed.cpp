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

AdvertFeed::AdvertFeed(std::unique_ptr<AsyncHttpClient> http, std::string feed_url,
                       AdvertLabel& label, std::unique_ptr<RepeatingTimer> timer1,
                       std::unique_ptr<RepeatingTimer> timer2, LinkOpener& opener,
                       FeedTimeLimits limits)
    : feed_url_(std::move(feed_url)),
      advertlink(label),
      opener_(opener),
      limits_(limits),
      Timer1(std::move(timer1)),
      Timer2(std::move(timer2)),
      IdHTTP1(std::move(http)) {}

void AdvertFeed::Request(AsyncHttpClient::Done done) {
  auto time = limits_.request;
  if (loadDeadline_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *loadDeadline_ - std::chrono::steady_clock::now());
    time = std::clamp(left, std::chrono::milliseconds(1), time);
  }
  requesting_ = true;
  IdHTTP1->Get(feed_url_, {time, kFeedBodyLimit}, [this, done](HttpAnswer answer) {
    requesting_ = false;
    done(std::move(answer));
  });
}

void AdvertFeed::ProbeAdvertFeed(Answered answered) {
  Memo1.Clear();
  Request([this, answered](HttpAnswer answer) {
    if (answer.failure) {
      // Whatever went wrong, the probe only tells whether there is a feed;
      // the label is the one place a failed request shows.
      advertlink.SetCaption(std::string(OfflineAdvertText));
    } else {
      Memo1.AppendBody(answer.body);
    }
    answered(!Memo1.Line(0).empty());
  });
}

void AdvertFeed::ReadAdvertFeed(Finished finished) {
  // The probe's copy only decided whether to go on; this second copy is the
  // one applied.
  Memo1.Clear();
  Request([this, finished](HttpAnswer answer) {
    std::exception_ptr failure = answer.failure;
    if (!failure) {
      Memo1.AppendBody(answer.body);
      try {
        Apply(ReadFeedContents(Memo1));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    finished(failure);
  });
}

void AdvertFeed::Apply(const FeedContents& contents) {
  AdvertCount_ = contents.count;
  if (contents.adverts.empty()) return;
  for (int k = 1; k <= contents.count; ++k) {
    AdvertCaptions_[k] = contents.adverts[k - 1].caption;
    AdvertUrls_[k] = contents.adverts[k - 1].url;
  }
  filled_count_ = AdvertCount_;
  advertlink.SetCaption(AdvertCaptions_[1]);
  CurrentAdvertUrl_ = AdvertUrls_[1];
  if (AdvertCount_ >= 2) {
    AdvertPosition_ = 1;
    Timer2->Start(kRotationPeriod, [this] { Timer2Timer(); });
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
  advertlink.SetCaption(std::string(OfflineAdvertText));
  AdvertUrls_[1].clear();
  Timer1->Start(kRetryPeriod, [this] { Timer1Timer(); });
}

void AdvertFeed::Timer1Timer() {
  // Once any advert is on show this tick costs one comparison and no request.
  if (advertlink.Caption() != OfflineAdvertText) return;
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

void AdvertFeed::Timer2Timer() {
  // A read with a count outside 2 to 10 can leave the rotation running with a
  // position beyond the adverts it filled; start over at advert 1 then.
  if (filled_count_ < 1) return;
  if (AdvertPosition_ < 1 || AdvertPosition_ > filled_count_) AdvertPosition_ = 1;
  CurrentAdvertUrl_ = AdvertUrls_[AdvertPosition_];
  advertlink.SetCaption(AdvertCaptions_[AdvertPosition_]);
  AdvertPosition_ = AdvertPosition_ >= filled_count_ ? 1 : AdvertPosition_ + 1;
}

void AdvertFeed::advertlinkClick() {
  // The address comes from the network: hand only web addresses to the
  // desktop, never a file, a program or another scheme's handler.
  if (CurrentAdvertUrl_.starts_with("http://") || CurrentAdvertUrl_.starts_with("https://")) {
    opener_.Open(CurrentAdvertUrl_);
  }
}

std::string AdvertFeed::AdvertCaption(int k) const {
  return k >= 1 && k <= kAdvertTableSize ? AdvertCaptions_[k] : std::string();
}

std::string AdvertFeed::AdvertUrl(int k) const {
  return k >= 1 && k <= kAdvertTableSize ? AdvertUrls_[k] : std::string();
}

}  // namespace quillbay
