#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "networks/mastodon/mastodon_client.h"
#include "publishing/picture_fitting.h"
#include "publishing/post_picture.h"
#include "publishing/secret_store.h"

// A Mastodon status with pictures, and a text too long for one status as a
// thread of replies.
namespace quillbay {

// The pictures' limits of the server, for PreparePicture.
PictureLimits MastodonPictureLimits(const MastodonMediaLimits& limits);

// The post's whole text, composed without shortening, split into statuses
// that each fit the server's count (an address as characters_reserved_per_
// url), numbered "1/3". nullopt when it cannot be split.
std::optional<std::vector<std::string>> MastodonThreadTexts(const CatalogueService& service,
                                                            const PostTexts& texts,
                                                            const MastodonLimits& limits);

struct MastodonThreadRequest {
  std::string server;
  std::string name;
  std::vector<std::string> texts;            // one status each; a single one for a post
  std::vector<std::string> idempotencyKeys;  // one per status, kept in the history before
  MastodonVisibility visibility = MastodonVisibility::kPublic;
  std::vector<DescribedPicture> pictures;  // with the first status
  // How long an upload's processing is waited for before the post fails.
  std::chrono::seconds processingWait{60};
};

// Uploads the pictures with their descriptions, waits for each to be
// processed, then posts the statuses in order, each next one a reply to the
// one before with the same visibility. Every status goes under its own
// Idempotency-Key, so a thread sent again (after a lost answer, a restart)
// gets back the statuses made before and goes on from the first one
// missing. Throws MastodonError (kTooLong for a description longer than the
// server takes, before anything is sent) or SecretStoreUnavailable.
std::vector<MastodonStatus> PublishMastodonThread(HttpExchanger& http, SecretStore& secrets,
                                                  const MastodonThreadRequest& request);

}  // namespace quillbay
