#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/app_error.h"
#include "networks/vk/vk_answers.h"
#include "networks/vk/vk_sign_in.h"
#include "publishing/http_exchange.h"

// The calls of VK ID and of ВКонтакте's API that signing in and posting
// need. Blocking: the caller runs them on a worker thread.
namespace quillbay {

inline constexpr const char* kVkServiceId = "vk";
// Every API call names the version whose answers the readers know.
inline constexpr const char* kVkApiVersion = "5.199";
inline constexpr HttpExchangeLimits kVkLimits{std::chrono::seconds(5), std::chrono::seconds(20),
                                              1024 * 1024};
// Posts of a wall looked through for one whose answer was lost: a post
// goes to the top of its wall, and a minute's other posts stay well within.
inline constexpr int kVkWallPage = 20;

// The API's and VK ID's addresses; tests give their own server's.
struct VkEndpoints {
  std::string api = "https://api.vk.com/method";
  std::string id = "https://id.vk.com";
};

enum class VkErrorKind {
  kNotSignedIn,    // no tokens are kept for the account
  kSignInRefused,  // VK ID refused the code (wrong, used, expired, another device)
  kSignInAgain,    // 5, or a refused refresh: the tokens no longer work
  kRateLimited,    // 6 (too many requests a second), 9 (flood control)
  kCaptcha,        // 14: VK wants its picture answered
  kNoRight,        // 15, 203, 214: no right to post on that wall
  kTooLong,        // over the program's bound for a post's text
  kRejected,       // any other error: VK's own error_msg
  kServerFailed,   // a status other than 200
  kNetwork,        // no connection, a time-out, a reset: the answer is lost
  kBadAnswer,      // not an answer of the shape the API gives
};

class VkError : public AppError {
 public:
  VkError(VkErrorKind kind, const std::string& detail, int code = 0,
          std::optional<std::chrono::system_clock::time_point> retryAt = std::nullopt)
      : AppError(detail), kind_(kind), code_(code), retryAt_(retryAt) {}
  VkErrorKind kind() const { return kind_; }
  int code() const { return code_; }  // VK's error_code; 0 when VK gave none
  std::optional<std::chrono::system_clock::time_point> retryAt() const { return retryAt_; }
  // Error 14's sid and picture, for the answer's field.
  std::string captchaSid, captchaImg;

 private:
  VkErrorKind kind_;
  int code_;
  std::optional<std::chrono::system_clock::time_point> retryAt_;
};

// What a failure of the API means, with VK's own text.
VkError VkErrorOf(const VkApiFailure& failure, std::chrono::system_clock::time_point now);

// The user's answer to error 14's picture.
struct VkCaptchaAnswer {
  std::string sid;
  std::string key;
};

struct VkWallPostRequest {
  std::int64_t ownerId = 0;  // the user's id, or minus a community's
  bool fromGroup = false;    // as the community
  std::string message;
  std::string link;  // the one link attachment
  std::string guid;
  std::optional<VkCaptchaAnswer> captcha;
  // publish_date: VK keeps the post among the wall's postponed ones and
  // publishes it itself at this time (seconds since 1970).
  std::optional<std::int64_t> publishDate = std::nullopt;
  std::vector<std::string> photos = {};  // "photo<owner>_<id>", before the link
};

// What the upload server answers a photo with, for photos.saveWallPhoto.
struct VkUploadedPhoto {
  std::int64_t server = 0;
  std::string photo;
  std::string hash;
};

class VkClient {
 public:
  VkClient(HttpExchanger& http, VkEndpoints endpoints);

  // The code and device id of the redirect for tokens, with the sign-in's
  // verifier and state.
  VkTokens ExchangeCode(const VkSignIn& signIn, std::string_view code, std::string_view deviceId);
  // New tokens for the refresh token, which VK ID then no longer takes.
  VkTokens Refresh(std::string_view appId, std::string_view refreshToken,
                   std::string_view deviceId);

  // groups.get: the communities where the account is an administrator or an
  // editor.
  std::vector<VkGroup> ManagedGroups(std::string_view token);
  // wall.post: the new post's id (of a postponed one with publishDate).
  std::int64_t PostOnWall(std::string_view token, const VkWallPostRequest& request);
  // wall.get: the wall's latest posts, newest first.
  std::vector<VkWallItem> Wall(std::string_view token, std::int64_t ownerId, int count);

  // The calls for photos (vk_photos.cpp). photos.getWallUploadServer: where
  // a photo for the wall (a community's when `groupId` is not 0) goes up.
  std::string WallUploadServer(std::string_view token, std::int64_t groupId);
  // The photo sent to that address as a multipart form's "photo".
  VkUploadedPhoto UploadWallPhoto(const std::string& uploadUrl, const std::string& bytes,
                                  std::string_view mimeType);
  // photos.saveWallPhoto: the saved photo as an attachment, "photo<owner>_<id>".
  std::string SaveWallPhoto(std::string_view token, std::int64_t groupId,
                            const VkUploadedPhoto& uploaded, std::string_view caption);

 private:
  VkTokens Tokens(const std::vector<std::pair<std::string, std::string>>& form,
                  std::string_view state, VkErrorKind refused);
  nlohmann::json Call(const char* method, std::vector<std::pair<std::string, std::string>> params,
                      std::string_view token);
  HttpReply Exchange(const std::string& url,
                     const std::vector<std::pair<std::string, std::string>>& form);

  HttpExchanger& http_;
  VkEndpoints endpoints_;
};

}  // namespace quillbay
