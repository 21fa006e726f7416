#pragma once
#include "networks/bluesky/bluesky_client.h"
#include "networks/bluesky/bluesky_post.h"
#include "publishing/network.h"

// Bluesky as a network: a post is an app.bsky.feed.post record under a
// record key; a lost answer is looked up with getRecord.
namespace quillbay {

struct BlueskyOwnPost : OwnPost {
  BlueskyPost post;
  bool withThumbnail = true;
};

class BlueskyNetwork : public Network {
 public:
  std::string_view Id() const override;
  std::string_view Name() const override { return "Bluesky"; }
  NetworkPost MakePost(const CatalogueService& service, const PostTexts& texts) const override;
  NetworkPost MakeEditedPost(const CatalogueService& service, const PostTexts& texts,
                             std::string_view text) const override;
  // The post as the network sees it, for a record already built from `texts`.
  static NetworkPost AsNetworkPost(const BlueskyPost& built, const PostTexts& texts);
  LostAnswer OnLostAnswer() const override { return LostAnswer::kLookedUp; }
  std::string NewKey() const override;
  bool IsItsKey(std::string_view key) const override;
  // The history's Bluesky rows have never named the account.
  std::string HistoryAccount(const NetworkAccount&) const override { return {}; }
  PublishedPost Publish(HttpExchanger& http, SecretStore& secrets, const NetworkAccount& account,
                        const NetworkPost& post, const std::string& key,
                        bool mayExist) const override;
};

// What a Bluesky error is in the terms every network shares.
NetworkError AsNetworkError(const BlueskyError& error);

}  // namespace quillbay
