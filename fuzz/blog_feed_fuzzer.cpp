// A blog's feed read as fetched, and the feed dates on their own. A feed is
// refused with AppError or gives at most ten posts, latest first, each with a
// web address and texts a field can take; a date that parses prints as the
// same minute.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/app_error.h"
#include "reading/feed_dates.h"
#include "reading/feed_reading.h"
#include "reading_checks.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::CheckFieldText;
using fuzz::CheckWebAddress;

void CheckDate(std::string_view text) {
  const auto seconds = ParseFeedDate(text);
  if (!seconds) return;
  const std::string printed = FormatFeedDate(*seconds);
  const auto again = ParseRfc3339Date(printed.substr(0, 10) + "T" + printed.substr(11) + ":00Z");
  Check(again.has_value(), "a printed date parses");
  Check(*again == *seconds - ((*seconds % 60) + 60) % 60, "the same minute");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size < 64) CheckDate(bytes);
  BlogFeed feed;
  try {
    feed = ReadBlogFeed(bytes, "https://blog.example/feed/");
  } catch (const AppError&) {
    return 0;
  }
  CheckFieldText(feed.title, "feed title");
  Check(feed.posts.size() <= kFeedPostsListed, "ten at most");
  for (std::size_t i = 0; i < feed.posts.size(); ++i) {
    const FeedPost& post = feed.posts[i];
    CheckFieldText(post.title, "title");
    CheckFieldText(post.description, "description");
    for (const std::string& tag : post.tags) CheckFieldText(tag, "tag");
    Check(!post.address.empty(), "every post has an address");
    CheckWebAddress(post.address, "address");
    if (i > 0 && post.published) {
      const FeedPost& before = feed.posts[i - 1];
      Check(before.published.has_value() && *before.published >= *post.published,
            "latest first, undated last");
    }
  }
  return 0;
}
