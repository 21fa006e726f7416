#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "adverts/http_client.h"
#include "adverts/line_buffer.h"

namespace quillbay {

// The label shows this while the feed cannot be fetched. The label's caption
// is the only record of the offline state: a retry tick loads the feed
// exactly while the caption equals this text, byte for byte.
inline constexpr std::string_view OfflineAdvertText =
    "для корректной работы программы подключитесь к интернет";

// Only counts from 1 to this are used; the tables are larger (25 entries)
// and entries past this are never filled.
inline constexpr int kLargestAdvertCount = 10;
inline constexpr int kAdvertTableSize = 25;

// "http://" + the advert server's host + the feed's path, on port 80.
std::string AdvertFeedAddress();

// The sponsor label `advertlink` as the feed sees it. Captions are UTF-8.
class AdvertLabel {
 public:
  virtual ~AdvertLabel() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
};

// `Timer1` and `Timer2`. Switching on a timer that is already on keeps its
// phase; nothing ever switches one off.
class SwitchTimer {
 public:
  virtual ~SwitchTimer() = default;
  virtual void SwitchOn() = 0;
  virtual bool IsOn() const = 0;
};

// Opens a web address in the desktop's default browser.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void Open(const std::string& address) = 0;
};

// The advert feed: its download, the advert tables, the offline retry, the
// rotation and the click on the label. All of it runs on the GUI thread; the
// requests block it.
class AdvertFeed {
 public:
  // Tests pass the address of a local server; the program passes
  // AdvertFeedAddress().
  AdvertFeed(HttpClient& http, std::string feed_url, LineBuffer& memo, AdvertLabel& label,
             SwitchTimer& timer1, SwitchTimer& timer2, LinkOpener& opener);

  // Fetches the feed into the buffer; a failed request puts the offline text
  // on the label. True when line 0 is not empty. Never fails.
  bool ProbeAdvertFeed();
  // Fetches the feed again and applies it. A failed request or a count line
  // that does not convert throws AppError, with nothing applied.
  void ReadAdvertFeed();
  // The start-up load.
  void LoadAdvertFeed();

  void Timer1Timer();
  void Timer2Timer();
  void advertlinkClick();

  std::int32_t AdvertCount() const { return AdvertCount_; }
  std::int32_t AdvertPosition() const { return AdvertPosition_; }
  const std::string& CurrentAdvertUrl() const { return CurrentAdvertUrl_; }
  // Entries 1 to 25, decoded to UTF-8; empty for any other k.
  std::string AdvertCaption(int k) const;
  std::string AdvertUrl(int k) const;

 private:
  void EnterOfflineState();

  HttpClient& IdHTTP1;
  const std::string feed_url_;
  LineBuffer& Memo1;
  AdvertLabel& advertlink;
  SwitchTimer& Timer1;
  SwitchTimer& Timer2;
  LinkOpener& opener_;

  // Indexed 1 to 25 like the feed's adverts; entry 0 is never used.
  std::array<std::string, kAdvertTableSize + 1> AdvertUrls_;
  std::array<std::string, kAdvertTableSize + 1> AdvertCaptions_;
  std::string CurrentAdvertUrl_;
  std::int32_t AdvertCount_ = 0;
  std::int32_t AdvertPosition_ = 0;
  // The last count from 1 to 10 that a read applied. AdvertCount_ keeps
  // whatever the last read converted, which may be outside the filled
  // entries, so the rotation steps within this one instead.
  std::int32_t filled_count_ = 0;
};

}  // namespace quillbay
