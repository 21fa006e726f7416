#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/catalogue_service.h"
#include "services/share_address.h"

// A Bluesky post made from the post's four texts: the text exactly as the
// share page's {text} is composed, counted the way the server counts it, and
// the parts of the app.bsky.feed.post record built around it.
namespace quillbay {

inline constexpr std::size_t kPostGraphemeLimit = 300;
inline constexpr std::size_t kPostByteLimit = 3000;
inline constexpr std::size_t kRecordTagLimit = 8;
inline constexpr std::size_t kTagGraphemeLimit = 64;

// A rich-text facet: the bytes [byteStart, byteEnd) of the UTF-8 text are a
// link to `value`, or the hashtag `value` (without "#").
struct PostFacet {
  enum class Kind { kLink, kTag };
  Kind kind;
  std::size_t byteStart;
  std::size_t byteEnd;
  std::string value;
};

// An uploaded blob as the record refers to it.
struct BlobReference {
  std::string link;  // the CID
  std::string mimeType;
  std::size_t size = 0;
};

struct BlueskyPost {
  std::string text;
  std::size_t graphemes = 0;
  std::size_t bytes = 0;
  std::vector<PostFacet> facets;
  std::vector<std::string> tags;  // hashtags that are not in the text
  PostTexts card;                 // the link card's address, title and description

  // Within the server's limits: the text can be sent.
  bool Fits() const { return graphemes <= kPostGraphemeLimit && bytes <= kPostByteLimit; }
};

// The post for `texts` with the service's text template. The description is
// shortened at a word boundary first; when the text is still too long, the
// last hashtags leave the text and become record tags (at most 8, each at
// most 64 graphemes). The address and the title are never cut: a post whose
// title and address alone are too long does not fit.
BlueskyPost BuildBlueskyPost(const CatalogueService& service, const PostTexts& texts);

// The post of a text the user wrote for Bluesky, as typed: never shortened
// (over the limits it does not fit), a link facet for every web address and
// a tag facet for every hashtag in it (one of at most 64 graphemes), no
// record tags, and the link card of the four texts as for the template.
BlueskyPost BuildEditedBlueskyPost(const PostTexts& texts, std::string_view text);

// The post for `texts` composed whole, for a thread: nothing shortened, every
// hashtag in the text with its facet, however long that makes it.
BlueskyPost WholeBlueskyPost(const CatalogueService& service, const PostTexts& texts);

// "2026-12-16T02:50:00.123Z".
std::string RecordTime(std::chrono::system_clock::time_point when);

// The app.bsky.feed.post record as JSON: text, facets, langs ["ru"], tags,
// createdAt, and a link card (app.bsky.embed.external) when the post has a
// web address, with the thumbnail when one was uploaded.
std::string PostRecordJson(const BlueskyPost& post, std::string_view createdAt,
                           const std::optional<BlobReference>& thumbnail);

}  // namespace quillbay
