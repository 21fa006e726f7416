#include "networks/bluesky/bluesky_post.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "publishing/graphemes.h"
#include "publishing/text_links.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

// The composition's measure: graphemes, and past the byte cap more than the
// grapheme limit by at least the code points that must go (a code point is
// at most four bytes), so that the description is shortened for both.
std::size_t PostMeasure(std::string_view text) {
  const std::size_t graphemes = GraphemeCount(text);
  if (text.size() <= kPostByteLimit) return graphemes;
  const std::size_t over = (text.size() - kPostByteLimit + 3) / 4;
  return std::max(graphemes, kPostGraphemeLimit + over);
}

std::string JoinedTags(const std::vector<std::string>& tags, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count && i < tags.size(); ++i) {
    if (!joined.empty()) joined += ", ";
    joined += tags[i];
  }
  return joined;
}

BlueskyPost Measured(std::string text) {
  BlueskyPost post;
  post.graphemes = GraphemeCount(text);
  post.bytes = text.size();
  post.text = std::move(text);
  return post;
}

void AddFacets(BlueskyPost& post, const PostTexts& texts, std::string_view hashtags) {
  const std::string& text = post.text;
  // The address and the hashtags come last in the template: the last
  // occurrence is theirs even when the description quotes them.
  if (IsWebAddress(texts.url)) {
    const std::size_t at = text.rfind(texts.url);
    if (at != std::string::npos)
      post.facets.push_back({PostFacet::Kind::kLink, at, at + texts.url.size(), texts.url});
  }
  if (hashtags.empty()) return;
  const std::size_t block = text.rfind(hashtags);
  if (block == std::string::npos) return;
  std::size_t pos = block;
  const std::size_t blockEnd = block + hashtags.size();
  while (pos < blockEnd) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos || end > blockEnd) end = blockEnd;
    std::string word = text.substr(pos + 1, end - pos - 1);  // after "#"
    if (!word.empty() && GraphemeCount(word) <= kTagGraphemeLimit)
      post.facets.push_back({PostFacet::Kind::kTag, pos, end, std::move(word)});
    pos = end + 1;
  }
}

}  // namespace

BlueskyPost BuildBlueskyPost(const CatalogueService& service, const PostTexts& texts) {
  const std::vector<std::string> typed = SplitTags(texts.tags);
  PostTexts shown = texts;
  std::size_t inText = typed.size();
  BlueskyPost post;
  // Hashtags leave the text from the end until it fits; with none left, the
  // post is as long as its title and address make it.
  while (true) {
    shown.tags = JoinedTags(typed, inText);
    post = Measured(ComposeShareText(service, shown, &PostMeasure));
    if (post.Fits() || inText == 0) break;
    --inText;
  }
  const std::string hashtags = Hashtags(shown.tags);
  const bool hashtagsShown = !hashtags.empty() && post.text.find(hashtags) != std::string::npos;
  AddFacets(post, texts, hashtagsShown ? hashtags : "");

  // The rest of the tags (all of them when the template shows none) go with
  // the record, as words without "#", once each.
  std::vector<std::string> shownWords;
  if (hashtagsShown)
    for (std::size_t i = 0; i < inText; ++i) shownWords.push_back(HashtagWord(typed[i]));
  for (std::size_t i = hashtagsShown ? inText : 0; i < typed.size(); ++i) {
    std::string word = FirstGraphemes(HashtagWord(typed[i]), kTagGraphemeLimit);
    if (word.empty() || post.tags.size() >= kRecordTagLimit) continue;
    if (std::find(post.tags.begin(), post.tags.end(), word) != post.tags.end()) continue;
    if (std::find(shownWords.begin(), shownWords.end(), word) != shownWords.end()) continue;
    post.tags.push_back(std::move(word));
  }
  post.card = texts;
  return post;
}

BlueskyPost BuildEditedBlueskyPost(const PostTexts& texts, std::string_view text) {
  BlueskyPost post = Measured(std::string(text));
  for (const TextSpan& address : WebAddressesIn(post.text))
    post.facets.push_back({PostFacet::Kind::kLink, address.start, address.end,
                           post.text.substr(address.start, address.end - address.start)});
  for (const TextSpan& hashtag : HashtagsIn(post.text)) {
    std::string word = post.text.substr(hashtag.start + 1, hashtag.end - hashtag.start - 1);
    if (GraphemeCount(word) <= kTagGraphemeLimit)
      post.facets.push_back({PostFacet::Kind::kTag, hashtag.start, hashtag.end, std::move(word)});
  }
  // The app's own composer lists facets in the text's order.
  std::sort(post.facets.begin(), post.facets.end(),
            [](const PostFacet& a, const PostFacet& b) { return a.byteStart < b.byteStart; });
  post.card = texts;
  return post;
}

BlueskyPost WholeBlueskyPost(const CatalogueService& service, const PostTexts& texts) {
  CatalogueService whole = service;
  whole.limit = 0;
  BlueskyPost post = Measured(ComposeShareText(whole, texts, &PostMeasure));
  const std::string hashtags = Hashtags(texts.tags);
  AddFacets(post, texts, post.text.find(hashtags) != std::string::npos ? hashtags : "");
  post.card = texts;
  return post;
}

std::string RecordTime(std::chrono::system_clock::time_point when) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis % 1000));
  return std::string(text, n) + fraction;
}

std::string PostRecordJson(const BlueskyPost& post, std::string_view createdAt,
                           const std::optional<BlobReference>& thumbnail) {
  using nlohmann::json;
  json record = {{"$type", "app.bsky.feed.post"},
                 {"text", post.text},
                 {"langs", json::array({"ru"})},
                 {"createdAt", std::string(createdAt)}};
  if (!post.facets.empty()) {
    json facets = json::array();
    for (const PostFacet& facet : post.facets) {
      json feature = facet.kind == PostFacet::Kind::kLink
                         ? json{{"$type", "app.bsky.richtext.facet#link"}, {"uri", facet.value}}
                         : json{{"$type", "app.bsky.richtext.facet#tag"}, {"tag", facet.value}};
      facets.push_back({{"index", {{"byteStart", facet.byteStart}, {"byteEnd", facet.byteEnd}}},
                        {"features", json::array({feature})}});
    }
    record["facets"] = facets;
  }
  if (!post.tags.empty()) record["tags"] = post.tags;
  if (IsWebAddress(post.card.url)) {
    json external = {
        {"uri", post.card.url}, {"title", post.card.title}, {"description", post.card.description}};
    if (thumbnail)
      external["thumb"] = {{"$type", "blob"},
                           {"ref", {{"$link", thumbnail->link}}},
                           {"mimeType", thumbnail->mimeType},
                           {"size", thumbnail->size}};
    record["embed"] = {{"$type", "app.bsky.embed.external"}, {"external", external}};
  }
  // Texts the user typed may hold bytes that are not UTF-8; they are sent
  // with U+FFFD in their place rather than not at all.
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quillbay
