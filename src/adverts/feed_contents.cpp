/*
 * Turns buffered feed lines into a count and decoded adverts; an unused count is still returned,
 * with no adverts beside it.
 */
#include "adverts/feed_contents.h"

#include "adverts/int_conversion.h"
#include "common/cp1251.h"

namespace quillbay {

FeedContents ReadFeedContents(const LineBuffer& buffer) {
  FeedContents contents;
  contents.count = StrToInt(buffer.Line(0));
  if (contents.count < 1 || contents.count > kLargestAdvertCount) return contents;
  for (int k = 1; k <= contents.count; ++k) {
    contents.adverts.push_back(
        {Cp1251ToUtf8(buffer.Line(2 * k - 1)), Cp1251ToUtf8(buffer.Line(2 * k))});
  }
  return contents;
}

}  // namespace quillbay
