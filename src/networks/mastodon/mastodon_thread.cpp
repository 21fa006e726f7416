#include "networks/mastodon/mastodon_thread.h"

#include <thread>

#include "networks/mastodon/mastodon_account.h"
#include "publishing/graphemes.h"
#include "publishing/thread_split.h"

namespace quillbay {
namespace {

using Kind = MastodonError::Kind;

// The server counts a description in characters (code points).
std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Waits for the server to finish an attachment: a status that names one
// still processed is refused. The waits grow to a second, within `limit`.
void WaitProcessed(MastodonClient& client, const std::string& token, const MastodonMedia& media,
                   std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::chrono::milliseconds pause(200);
  for (MastodonMedia state = media; !state.processed; state = client.MediaState(token, media.id)) {
    if (std::chrono::steady_clock::now() + pause > end)
      throw MastodonError(Kind::kServerFailed, "the server did not finish processing a picture");
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(1));
  }
}

}  // namespace

PictureLimits MastodonPictureLimits(const MastodonMediaLimits& limits) {
  return {.maxBytes = limits.imageBytes, .maxPixels = limits.imageMatrix};
}

std::optional<std::vector<std::string>> MastodonThreadTexts(const CatalogueService& service,
                                                            const PostTexts& texts,
                                                            const MastodonLimits& limits) {
  CatalogueService whole = service;
  whole.limit = 0;
  const std::string text = ComposeShareText(whole, texts, &GraphemeCount);
  const std::size_t perUrl = limits.charactersPerUrl;
  return SplitIntoPosts(
      text, PostRule{[perUrl](std::string_view part) { return MastodonTextLength(part, perUrl); },
                     limits.maxCharacters});
}

std::vector<MastodonStatus> PublishMastodonThread(HttpExchanger& http, SecretStore& secrets,
                                                  const MastodonThreadRequest& request) {
  if (request.texts.empty() || request.texts.size() != request.idempotencyKeys.size())
    throw MastodonError(Kind::kRejected, "a thread needs one key per status");
  const auto token = KeptMastodonToken(secrets, request.server, request.name);
  if (!token) throw MastodonError(Kind::kNotConnected, "no token is kept for " + request.name);
  MastodonClient client(http, request.server);
  std::vector<std::string> mediaIds;
  if (!request.pictures.empty()) {
    const MastodonMediaLimits limits = client.MediaLimits(*token);
    if (request.pictures.size() > limits.maxAttachments)
      throw MastodonError(Kind::kRejected, "more pictures than the server takes with a status");
    for (const DescribedPicture& picture : request.pictures)
      if (CodePoints(picture.alt) > limits.descriptionLimit)
        throw MastodonError(Kind::kTooLong, "a picture's description is longer than the server's " +
                                                std::to_string(limits.descriptionLimit) +
                                                " characters");
    for (const DescribedPicture& picture : request.pictures) {
      const MastodonMedia media =
          client.UploadMedia(*token, picture.picture.bytes, picture.picture.mimeType, picture.alt);
      WaitProcessed(client, *token, media, request.processingWait);
      mediaIds.push_back(media.id);
    }
  }
  std::vector<MastodonStatus> made;
  for (std::size_t i = 0; i < request.texts.size(); ++i) {
    MastodonPostRequest post{request.texts[i], request.visibility, request.idempotencyKeys[i]};
    if (i == 0) post.mediaIds = mediaIds;
    if (i > 0) post.inReplyToId = made.back().id;
    // A lost answer is asked for once more under the same key: the server
    // answers with the status it made the first time.
    for (int attempt = 0;; ++attempt) {
      try {
        made.push_back(client.PostStatus(*token, post));
        break;
      } catch (const MastodonError& e) {
        if ((e.kind() != Kind::kNetwork && e.kind() != Kind::kServerFailed) || attempt >= 1) throw;
      }
    }
  }
  return made;
}

}  // namespace quillbay
