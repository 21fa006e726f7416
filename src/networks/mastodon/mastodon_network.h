#pragma once
#include "networks/mastodon/mastodon_answers.h"
#include "networks/mastodon/mastodon_client.h"
#include "networks/mastodon/mastodon_status.h"
#include "publishing/network.h"

// Mastodon as a network: a status under an Idempotency-Key, which the
// server keeps for an hour; a lost answer is sent again under it, and a
// key past its hour is looked up among the account's statuses.
namespace quillbay {

struct MastodonOwnPost : OwnPost {
  MastodonStatusText status;
  MastodonVisibility visibility = MastodonVisibility::kPublic;
};

class MastodonNetwork : public Network {
 public:
  std::string_view Id() const override;
  std::string_view Name() const override { return "Mastodon"; }
  // Counted by the figures Mastodon has when its server has told none.
  NetworkPost MakePost(const CatalogueService& service, const PostTexts& texts) const override;
  // Counted by the server's own figures.
  static NetworkPost MakeStatus(const CatalogueService& service, const PostTexts& texts,
                                const MastodonLimits& limits, MastodonVisibility visibility);
  NetworkPost MakeEditedPost(const CatalogueService& service, const PostTexts& texts,
                             std::string_view text) const override;
  // The status of a text the user wrote, counted by the server's figures.
  static NetworkPost MakeEditedStatus(const PostTexts& texts, std::string_view text,
                                      const MastodonLimits& limits, MastodonVisibility visibility);
  // The post as the network sees it, for a status already built from `texts`.
  static NetworkPost AsNetworkPost(const MastodonStatusText& built, MastodonVisibility visibility,
                                   const PostTexts& texts);
  LostAnswer OnLostAnswer() const override { return LostAnswer::kSentAgainUnderKey; }
  std::string NewKey() const override;
  bool IsItsKey(std::string_view key) const override;
  std::optional<std::int64_t> KeyKeptSeconds() const override;
  PublishedPost Publish(HttpExchanger& http, SecretStore& secrets, const NetworkAccount& account,
                        const NetworkPost& post, const std::string& key,
                        bool mayExist) const override;
  std::optional<PublishedPost> LookUp(HttpExchanger& http, SecretStore& secrets,
                                      const NetworkAccount& account, const NetworkPost& post,
                                      std::chrono::system_clock::time_point since) const override;
};

NetworkError AsNetworkError(const MastodonError& error);

}  // namespace quillbay
