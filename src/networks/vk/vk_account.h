#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "networks/vk/vk_client.h"
#include "networks/vk/vk_post.h"
#include "publishing/secret_store.h"

// A ВКонтакте account: its tokens kept only in the desktop's keyring, renewed
// before they run out, the wall it posts to, and a post made once under its
// key.
namespace quillbay {

// VK ID's access token lives about an hour; it is renewed this long before
// its end so that a post never goes with one that runs out on the way.
inline constexpr std::chrono::minutes kVkRenewBefore{5};

struct VkSession {
  std::int64_t userId = 0;
  std::string accessToken;
  std::string refreshToken;
  std::string deviceId;
  std::int64_t expiresAt = 0;  // Unix time
};

// The code of a sign-in's redirect exchanged for tokens, which go into the
// keyring under the user's id. A redirect that is not a code throws
// VkError(kSignInRefused); a keyring that cannot keep them throws
// SecretStoreUnavailable.
VkSession SignInToVk(VkClient& client, SecretStore& secrets, const VkSignIn& signIn,
                     const VkSignInRedirect& redirect, std::chrono::system_clock::time_point now);

// The tokens kept for the user; nullopt when none are, or what is kept is
// not a session.
std::optional<VkSession> KeptVkSession(SecretStore& secrets, std::int64_t userId);

// The kept session, renewed first when its access token runs out within
// kVkRenewBefore; the new tokens replace the old in the keyring. Nothing
// kept throws VkError(kNotSignedIn); a refused refresh VkError(kSignInAgain).
// On the worker: it may call VK ID.
VkSession FreshVkSession(VkClient& client, SecretStore& secrets, std::string_view appId,
                         std::int64_t userId, std::chrono::system_clock::time_point now);

void ForgetVkSession(SecretStore& secrets, std::int64_t userId);

// Where the account posts: its own wall, or a community it runs, as the
// community.
struct VkWall {
  std::int64_t communityId = 0;  // 0: the user's own wall

  std::int64_t OwnerId(std::int64_t userId) const { return communityId ? -communityId : userId; }
  bool operator==(const VkWall&) const = default;
};
// "own" or "club1001", as settings.ini keeps the choice.
std::string VkWallSetting(const VkWall& wall);
// nullopt for anything else.
std::optional<VkWall> ReadVkWallSetting(std::string_view text);

// A new key for a post, sent as VK's guid: 32 random bytes, base64url.
std::string NewVkKey();
bool IsVkKey(std::string_view key);

struct VkPublished {
  std::int64_t ownerId = 0;
  std::int64_t postId = 0;
  std::string link;
  bool found = false;  // found on the wall after a lost answer, not sent again
};

// The post, among the wall's latest, whose link attachment is the post's
// address and whose text is its message; nullopt when none is.
std::optional<VkPublished> FindVkPost(VkClient& client, const VkSession& session,
                                      const VkWall& wall, const VkPost& post);

// Posts under `key` (VK's guid). `mayExist`: an earlier request under the key
// may have made the post, so the wall is looked through first and nothing
// is sent when it is there. A captcha's answer goes with this one request.
VkPublished PublishToVk(VkClient& client, const VkSession& session, const VkWall& wall,
                        const VkPost& post, const std::string& key, bool mayExist,
                        const std::optional<VkCaptchaAnswer>& captcha = std::nullopt);

}  // namespace quillbay
