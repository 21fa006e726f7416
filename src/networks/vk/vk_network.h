#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "networks/vk/vk_account.h"
#include "networks/vk/vk_client.h"
#include "networks/vk/vk_post.h"
#include "publishing/network.h"

// ВКонтакте as a network: a wall post under VK's guid, the key kept before
// the request; a lost answer is looked up on the chosen wall before anything
// is sent again. The account names the user and the wall,
// "<user id>/<own|club<id>>", and carries VK ID's address and the app id
// its tokens are renewed with.
namespace quillbay {

struct VkOwnPost : OwnPost {
  VkPost post;
  // Error 14's answer, sent with this post's one request.
  std::optional<VkCaptchaAnswer> captcha;
};

// The account's name for a user and a wall, and the two read back; nullopt
// for a name that is not one.
std::string VkAccountName(std::int64_t userId, const VkWall& wall);
struct VkAccountWall {
  std::int64_t userId = 0;
  VkWall wall;
};
std::optional<VkAccountWall> ReadVkAccountName(std::string_view name);

class VkNetwork : public Network {
 public:
  std::string_view Id() const override { return kVkServiceId; }
  std::string_view Name() const override { return "ВКонтакте"; }
  NetworkPost MakePost(const CatalogueService& service, const PostTexts& texts) const override;
  NetworkPost MakeEditedPost(const CatalogueService& service, const PostTexts& texts,
                             std::string_view text) const override;
  static NetworkPost AsNetworkPost(const VkPost& built, const PostTexts& texts,
                                   std::optional<VkCaptchaAnswer> captcha = std::nullopt);
  LostAnswer OnLostAnswer() const override { return LostAnswer::kLookedUp; }
  std::string NewKey() const override { return NewVkKey(); }
  bool IsItsKey(std::string_view key) const override { return IsVkKey(key); }
  PublishedPost Publish(HttpExchanger& http, SecretStore& secrets, const NetworkAccount& account,
                        const NetworkPost& post, const std::string& key,
                        bool mayExist) const override;
  std::optional<PublishedPost> LookUp(HttpExchanger& http, SecretStore& secrets,
                                      const NetworkAccount& account, const NetworkPost& post,
                                      std::chrono::system_clock::time_point since) const override;
};

NetworkError AsNetworkError(const VkError& error);

}  // namespace quillbay
