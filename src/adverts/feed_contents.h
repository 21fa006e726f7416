#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "adverts/line_buffer.h"

namespace quillbay {

// Only counts from 1 to this are used; the tables are larger (25 entries)
// and entries past this are never filled.
inline constexpr int kLargestAdvertCount = 10;

struct FeedAdvert {
  std::string caption;  // UTF-8
  std::string url;      // UTF-8
};

// What a fetched feed says. `adverts` holds adverts 1 to `count` when the
// count is one that is used, and nothing otherwise.
struct FeedContents {
  std::int32_t count = 0;
  std::vector<FeedAdvert> adverts;
};

// Reads the feed from the line buffer: the count from line 0, then caption
// and address of advert k from lines 2k-1 and 2k, decoded from
// Windows-1251; missing lines read as empty. Throws NotAnIntegerError when
// line 0 is not a whole number. Depends on nothing but the buffer's bytes.
FeedContents ReadFeedContents(const LineBuffer& buffer);

}  // namespace quillbay
