#include "networks/bluesky/bluesky_thread.h"

#include <nlohmann/json.hpp>

#include "publishing/graphemes.h"
#include "publishing/thread_split.h"

namespace quillbay {
namespace {

using nlohmann::json;

json StrongRef(const PdsRecordRef& ref) { return {{"uri", ref.uri}, {"cid", ref.cid}}; }

}  // namespace

std::optional<std::vector<BlueskyPost>> BlueskyThreadParts(const BlueskyPost& whole) {
  const auto pieces =
      SplitIntoPieces(whole.text, PostRule{&GraphemeCount, kPostGraphemeLimit, kPostByteLimit});
  if (!pieces) return std::nullopt;
  std::vector<BlueskyPost> parts;
  for (const PostPiece& piece : *pieces) {
    BlueskyPost part;
    part.text = piece.text;
    part.graphemes = GraphemeCount(part.text);
    part.bytes = part.text.size();
    for (const PostFacet& facet : whole.facets)
      if (facet.byteStart >= piece.from && facet.byteEnd <= piece.to)
        part.facets.push_back(
            {facet.kind, facet.byteStart - piece.from, facet.byteEnd - piece.from, facet.value});
    if (parts.empty()) {
      part.tags = whole.tags;
      part.card = whole.card;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string ThreadRecordJson(const BlueskyPost& post, std::string_view createdAt,
                             const std::optional<BlobReference>& thumbnail,
                             const std::vector<UploadedPicture>& pictures,
                             const std::optional<ReplyTo>& reply) {
  json record = json::parse(PostRecordJson(post, createdAt, thumbnail));
  if (!pictures.empty()) {
    json images = json::array();
    for (const UploadedPicture& picture : pictures)
      images.push_back({{"image",
                         {{"$type", "blob"},
                          {"ref", {{"$link", picture.blob.link}}},
                          {"mimeType", picture.blob.mimeType},
                          {"size", picture.blob.size}}},
                        {"alt", picture.alt},
                        {"aspectRatio", {{"width", picture.width}, {"height", picture.height}}}});
    record["embed"] = {{"$type", "app.bsky.embed.images"}, {"images", images}};
  }
  if (reply)
    record["reply"] = {{"root", StrongRef(reply->root)}, {"parent", StrongRef(reply->parent)}};
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quillbay
