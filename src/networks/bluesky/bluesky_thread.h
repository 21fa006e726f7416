#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networks/bluesky/bluesky_post.h"
#include "networks/bluesky/pds_answers.h"
#include "publishing/picture_fitting.h"
#include "publishing/post_picture.h"

// A Bluesky post with pictures, and a text too long for one post as a
// thread of replies: the records' parts that the link card's post does not
// have.
namespace quillbay {

// Bluesky's embed takes up to four images, each blob at most 1,000,000 bytes
// (app.bsky.embed.images).
inline constexpr std::size_t kBlueskyPictureCount = 4;
inline constexpr PictureLimits kBlueskyPictureLimits{.maxBytes = 1000000};

struct UploadedPicture {
  BlobReference blob;
  std::string alt;
  int width = 0;
  int height = 0;
};

// The whole post split into posts that each fit Bluesky's limits, each
// with its own facets (the whole post's, where they fall inside it) and
// numbered "1/3"; the record tags and the card go with the first. nullopt
// when it cannot be split (an address longer than a post).
std::optional<std::vector<BlueskyPost>> BlueskyThreadParts(const BlueskyPost& whole);

// The record of one post: as PostRecordJson makes it, with the pictures as
// an app.bsky.embed.images in place of the card (the link stays in the
// text's facets), and, for a reply, `reply` with the strong references
// (uri and cid) of the thread's first post and of the one it answers.
struct ReplyTo {
  PdsRecordRef root;
  PdsRecordRef parent;
};
std::string ThreadRecordJson(const BlueskyPost& post, std::string_view createdAt,
                             const std::optional<BlobReference>& thumbnail,
                             const std::vector<UploadedPicture>& pictures,
                             const std::optional<ReplyTo>& reply);

}  // namespace quillbay
