#include "adverts/advert_feed.h"

#include <utility>

#include "adverts/int_conversion.h"
#include "common/cp1251.h"
#include "common/maker.h"

namespace quillbay {

std::string AdvertFeedAddress() {
  return std::string("http://") + maker::kAdvertServerHost + maker::kAdvertFeedPath;
}

AdvertFeed::AdvertFeed(HttpClient& http, std::string feed_url, LineBuffer& memo, AdvertLabel& label,
                       SwitchTimer& timer1, SwitchTimer& timer2, LinkOpener& opener)
    : IdHTTP1(http),
      feed_url_(std::move(feed_url)),
      Memo1(memo),
      advertlink(label),
      Timer1(timer1),
      Timer2(timer2),
      opener_(opener) {}

bool AdvertFeed::ProbeAdvertFeed() {
  Memo1.Clear();
  try {
    Memo1.AppendBody(IdHTTP1.Get(feed_url_));
  } catch (const std::exception&) {
    // Whatever went wrong, the probe only tells whether there is a feed; the
    // label is the one place a failed request shows.
    Memo1.Clear();
    advertlink.SetCaption(std::string(OfflineAdvertText));
  }
  return !Memo1.Line(0).empty();
}

void AdvertFeed::ReadAdvertFeed() {
  // The probe's copy only decided whether to go on; this second copy is the
  // one applied. Failures here are not caught: they reach the error box.
  Memo1.Clear();
  Memo1.AppendBody(IdHTTP1.Get(feed_url_));
  AdvertCount_ = StrToInt(Memo1.Line(0));
  if (AdvertCount_ < 1 || AdvertCount_ > kLargestAdvertCount) return;

  for (int k = 1; k <= AdvertCount_; ++k) {
    AdvertCaptions_[k] = Cp1251ToUtf8(Memo1.Line(2 * k - 1));
    AdvertUrls_[k] = Cp1251ToUtf8(Memo1.Line(2 * k));
  }
  filled_count_ = AdvertCount_;
  advertlink.SetCaption(AdvertCaptions_[1]);
  CurrentAdvertUrl_ = AdvertUrls_[1];
  if (AdvertCount_ >= 2) {
    AdvertPosition_ = 1;
    Timer2.SwitchOn();
  }
}

void AdvertFeed::LoadAdvertFeed() {
  if (ProbeAdvertFeed()) {
    ReadAdvertFeed();
  } else {
    EnterOfflineState();
  }
}

void AdvertFeed::EnterOfflineState() {
  advertlink.SetCaption(std::string(OfflineAdvertText));
  AdvertUrls_[1].clear();
  Timer1.SwitchOn();
}

void AdvertFeed::Timer1Timer() {
  // Once any advert is on show this tick costs one comparison and no request.
  if (advertlink.Caption() != OfflineAdvertText) return;
  if (ProbeAdvertFeed()) ReadAdvertFeed();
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
