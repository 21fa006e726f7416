#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of ВКонтакте's answers: the API's envelope and the results of the
// methods the program calls, and VK ID's token answers. Every answer is
// untrusted: each reader takes the fields it needs, checks their type, range
// and length, and gives nullopt for anything else. Texts kept for display
// are bounded and free of control characters.
namespace quillbay {

// The API answers HTTP 200 both ways: {"response": ...} or {"error": {...}}.
struct VkApiFailure {
  int code = 0;
  std::string message;     // error_msg, for display
  std::string captchaSid;  // error 14 only
  std::string captchaImg;  // error 14 only: the picture's http(s) address
};
struct VkReply {
  nlohmann::json response;  // when there is no failure
  std::optional<VkApiFailure> failure;
};
std::optional<VkReply> ReadVkReply(std::string_view body);

// groups.get with extended=1: a community the account runs.
struct VkGroup {
  std::int64_t id = 0;     // positive; its wall is -id
  std::string name;        // for display
  std::string screenName;  // the address's name on vk.com; may be empty
  int adminLevel = 0;      // 1 moderator, 2 editor, 3 administrator; 0 when not given
};
std::optional<std::vector<VkGroup>> ReadVkGroups(const nlohmann::json& response);

// wall.post: the new post's id.
std::optional<std::int64_t> ReadVkPostId(const nlohmann::json& response);

// wall.get: the posts of a wall, newest first.
struct VkWallItem {
  std::int64_t id = 0;
  std::int64_t ownerId = 0;
  std::string text;
  std::vector<std::string> links;  // the link attachments' addresses
  std::int64_t date = 0;           // Unix time
};
std::optional<std::vector<VkWallItem>> ReadVkWall(const nlohmann::json& response);

// VK ID's /oauth2/auth for a code or a refresh.
struct VkTokens {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresIn = 0;  // seconds
  std::int64_t userId = 0;
  std::string deviceId;  // empty when the answer does not repeat it
  std::string state;
};
std::optional<VkTokens> ReadVkTokens(std::string_view body);

// VK ID's error answer: {"error": "...", "error_description": "..."}.
struct VkIdFailure {
  std::string error;        // the OAuth code: invalid_grant, invalid_request…
  std::string description;  // for display; may be empty
};
std::optional<VkIdFailure> ReadVkIdFailure(std::string_view body);

// A device id, a code or a token as VK ID gives them: printable ASCII
// without blanks, quotes or backslashes, at most 4096 bytes.
bool IsVkIdValue(std::string_view text);

}  // namespace quillbay
