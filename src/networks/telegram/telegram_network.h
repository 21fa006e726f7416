#pragma once
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_post.h"
#include "publishing/network.h"

// Telegram as a network: a channel message through the user's bot. The
// Bot API has no idempotency key and no way to ask for a message sent, so a
// lost answer leaves the post uncertain until the user has looked.
namespace quillbay {

struct TelegramOwnPost : OwnPost {
  TelegramPost post;
};

class TelegramNetwork : public Network {
 public:
  std::string_view Id() const override;
  std::string_view Name() const override { return "Telegram"; }
  NetworkPost MakePost(const CatalogueService& service, const PostTexts& texts) const override;
  NetworkPost MakeEditedPost(const CatalogueService& service, const PostTexts& texts,
                             std::string_view text) const override;
  // The text the markup leaves, which the channel shows.
  std::string ShownText(const NetworkPost& post) const override;
  // The post as the network sees it, for a message already built from `texts`.
  static NetworkPost AsNetworkPost(const TelegramPost& built, const PostTexts& texts);
  LostAnswer OnLostAnswer() const override { return LostAnswer::kUncertain; }
  std::string NewKey() const override { return {}; }
  bool IsItsKey(std::string_view) const override { return false; }
  // `account.server` is the Bot API's address; `account.name` the channel.
  PublishedPost Publish(HttpExchanger& http, SecretStore& secrets, const NetworkAccount& account,
                        const NetworkPost& post, const std::string& key,
                        bool mayExist) const override;
};

NetworkError AsNetworkError(const TelegramError& error);

}  // namespace quillbay
