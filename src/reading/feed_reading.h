#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// One post of a blog's feed, as plain UTF-8 texts.
struct FeedPost {
  std::string title;
  std::string address;  // absolute http(s) address
  std::string description;
  std::vector<std::string> tags;          // the post's categories
  std::optional<std::int64_t> published;  // seconds since 1970 UTC
  // What the feed names the post by, for as long as it lives: its RSS
  // `guid` (a permalink or not), its Atom `id`, else its address.
  std::string id = {};
};

struct BlogFeed {
  std::string title;
  std::vector<FeedPost> posts;  // the latest first, at most the number asked for
};

inline constexpr std::size_t kFeedPostsListed = 10;
// A feed is read this far; a longer one is read as if it ended here.
inline constexpr std::size_t kFeedBytesRead = 4 * 1024 * 1024;

// Reads an RSS 2.0 (LiveJournal's included), Atom 1.0 or RSS 1.0 (RDF) feed
// with libxml2's XML reader: no network, no DTD loaded, no entity of the
// document's own expanded. Posts without a web address are passed over;
// undated ones come after the dated. Relative addresses are resolved against
// xml:base and `feedAddress`.
//
// Throws AppError, with a reason fit for the window, when the bytes are not
// a feed or the feed declares entities (a feed has no need of them; they are
// how the entity-expansion and external-entity attacks come). A feed that
// breaks off after some posts (a cut download) gives the posts before the
// break.
// At most `postsKept` of the latest posts are kept.
BlogFeed ReadBlogFeed(std::string_view body, std::string_view feedAddress,
                      std::size_t postsKept = kFeedPostsListed);

}  // namespace quillbay
