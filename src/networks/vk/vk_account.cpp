#include "networks/vk/vk_account.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"
#include "publishing/oauth_pkce.h"

namespace quillbay {
namespace {

using nlohmann::json;

std::int64_t UnixSeconds(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

VkSession Kept(SecretStore& secrets, const VkTokens& tokens, std::string deviceId,
               std::chrono::system_clock::time_point now) {
  VkSession session{tokens.userId, tokens.accessToken, tokens.refreshToken, std::move(deviceId),
                    UnixSeconds(now) + tokens.expiresIn};
  const json kept{{"access_token", session.accessToken},
                  {"refresh_token", session.refreshToken},
                  {"device_id", session.deviceId},
                  {"expires_at", session.expiresAt}};
  secrets.Store(kVkServiceId, std::to_string(session.userId),
                "ВКонтакте: id" + std::to_string(session.userId), kept.dump());
  return session;
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

VkSession SignInToVk(VkClient& client, SecretStore& secrets, const VkSignIn& signIn,
                     const VkSignInRedirect& redirect, std::chrono::system_clock::time_point now) {
  if (redirect.kind != VkSignInRedirect::Kind::kCode)
    throw VkError(VkErrorKind::kSignInRefused,
                  redirect.reason.empty() ? "the sign-in gave no code" : redirect.reason);
  const VkTokens tokens = client.ExchangeCode(signIn, redirect.code, redirect.deviceId);
  return Kept(secrets, tokens, redirect.deviceId, now);
}

std::optional<VkSession> KeptVkSession(SecretStore& secrets, std::int64_t userId) {
  const auto kept = secrets.Lookup(kVkServiceId, std::to_string(userId));
  if (!kept) return std::nullopt;
  const auto object = ParsedObject(*kept);
  if (!object) return std::nullopt;
  auto access = StringField(*object, "access_token", 4096);
  auto refresh = StringField(*object, "refresh_token", 4096);
  auto device = StringField(*object, "device_id", 4096);
  const auto expires = object->find("expires_at");
  if (!access || !refresh || !device || expires == object->end() || !expires->is_number_integer())
    return std::nullopt;
  return VkSession{userId, std::move(*access), std::move(*refresh), std::move(*device),
                   expires->get<std::int64_t>()};
}

VkSession FreshVkSession(VkClient& client, SecretStore& secrets, std::string_view appId,
                         std::int64_t userId, std::chrono::system_clock::time_point now) {
  auto session = KeptVkSession(secrets, userId);
  if (!session) throw VkError(VkErrorKind::kNotSignedIn, "no ВКонтакте tokens are kept");
  const auto renewAt = session->expiresAt - std::chrono::seconds(kVkRenewBefore).count();
  if (UnixSeconds(now) < renewAt) return *session;
  const VkTokens tokens = client.Refresh(appId, session->refreshToken, session->deviceId);
  if (tokens.userId != userId)
    throw VkError(VkErrorKind::kBadAnswer, "the refresh answered for another user");
  // VK ID names the device again only when it changed it.
  return Kept(secrets, tokens, tokens.deviceId.empty() ? session->deviceId : tokens.deviceId, now);
}

void ForgetVkSession(SecretStore& secrets, std::int64_t userId) {
  secrets.Remove(kVkServiceId, std::to_string(userId));
}

std::string VkWallSetting(const VkWall& wall) {
  return wall.communityId ? "club" + std::to_string(wall.communityId) : "own";
}

std::optional<VkWall> ReadVkWallSetting(std::string_view text) {
  if (text == "own") return VkWall{};
  if (text.substr(0, 4) != "club" || text.size() < 5 || text.size() > 4 + 15) return std::nullopt;
  std::int64_t id = 0;
  for (const char c : text.substr(4)) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  if (id <= 0) return std::nullopt;
  return VkWall{id};
}

std::string NewVkKey() { return RandomUrlToken(); }

bool IsVkKey(std::string_view key) {
  if (key.size() != 43) return false;
  for (const char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

std::optional<VkPublished> FindVkPost(VkClient& client, const VkSession& session,
                                      const VkWall& wall, const VkPost& post) {
  const std::int64_t owner = wall.OwnerId(session.userId);
  const std::string text = Trimmed(post.message);
  for (const VkWallItem& item : client.Wall(session.accessToken, owner, kVkWallPage)) {
    if (item.ownerId != owner || Trimmed(item.text) != text) continue;
    for (const std::string& link : item.links)
      if (link == post.link) return VkPublished{owner, item.id, VkPostLink(owner, item.id), true};
  }
  return std::nullopt;
}

VkPublished PublishToVk(VkClient& client, const VkSession& session, const VkWall& wall,
                        const VkPost& post, const std::string& key, bool mayExist,
                        const std::optional<VkCaptchaAnswer>& captcha) {
  if (!post.Fits())
    throw VkError(VkErrorKind::kTooLong, "the post has " + std::to_string(post.length) +
                                             " characters of " + std::to_string(kVkMessageLimit));
  if (mayExist)
    if (auto found = FindVkPost(client, session, wall, post)) return *found;
  const std::int64_t owner = wall.OwnerId(session.userId);
  VkWallPostRequest request{owner, wall.communityId != 0, post.message, post.link, key, captcha};
  const std::int64_t id = client.PostOnWall(session.accessToken, request);
  return VkPublished{owner, id, VkPostLink(owner, id), false};
}

}  // namespace quillbay
