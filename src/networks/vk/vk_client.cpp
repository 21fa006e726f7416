#include "networks/vk/vk_client.h"

#include "publishing/answer_fields.h"
#include "publishing/oauth_pkce.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

std::string Encoded(const Form& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += '&';
    body += name + '=' + PercentEncodeQueryValue(value);
  }
  return body;
}

template <typename T>
T Usable(std::optional<T> answer, const char* what) {
  if (!answer)
    throw VkError(VkErrorKind::kBadAnswer, std::string("the ") + what + " answer is not usable");
  return std::move(*answer);
}

}  // namespace

VkError VkErrorOf(const VkApiFailure& failure, std::chrono::system_clock::time_point now) {
  const std::string detail =
      failure.message.empty() ? "ВКонтакте error " + std::to_string(failure.code) : failure.message;
  switch (failure.code) {
    case 5:
      return VkError(VkErrorKind::kSignInAgain, detail, 5);
    case 6:
      // VK's limit is a few requests a second: the next second takes it.
      return VkError(VkErrorKind::kRateLimited, detail, 6, now + std::chrono::seconds(1));
    case 9:
      // Flood control names no time; it is lifted within hours.
      return VkError(VkErrorKind::kRateLimited, detail, 9);
    case 14: {
      VkError error(VkErrorKind::kCaptcha, detail, 14);
      error.captchaSid = failure.captchaSid;
      error.captchaImg = failure.captchaImg;
      return error;
    }
    case 15:
    case 203:
    case 214:
      return VkError(VkErrorKind::kNoRight, detail, failure.code);
    default:
      return VkError(VkErrorKind::kRejected, detail, failure.code);
  }
}

VkClient::VkClient(HttpExchanger& http, VkEndpoints endpoints)
    : http_(http), endpoints_(std::move(endpoints)) {}

HttpReply VkClient::Exchange(const std::string& url, const Form& form) {
  HttpExchange request;
  request.method = "POST";
  request.url = url;
  request.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
  request.body = Encoded(form);
  try {
    return http_.Exchange(request, kVkLimits);
  } catch (const AppError& e) {
    throw VkError(VkErrorKind::kNetwork, e.what());
  }
}

VkTokens VkClient::Tokens(const Form& form, std::string_view state, VkErrorKind refused) {
  const HttpReply reply = Exchange(endpoints_.id + "/oauth2/auth", form);
  // VK ID's refusals come as an error object, under 200 as well as 4xx.
  if (const auto failure = ReadVkIdFailure(reply.body)) {
    std::string detail = failure->error;
    if (!failure->description.empty()) detail += ": " + failure->description;
    throw VkError(refused, detail);
  }
  if (reply.status >= 500) throw VkError(VkErrorKind::kServerFailed, StatusReason(reply));
  if (reply.status != 200) throw VkError(refused, StatusReason(reply));
  VkTokens tokens = Usable(ReadVkTokens(reply.body), "token");
  if (tokens.state != state)
    throw VkError(VkErrorKind::kBadAnswer, "the token answer is not for this request's state");
  return tokens;
}

VkTokens VkClient::ExchangeCode(const VkSignIn& signIn, std::string_view code,
                                std::string_view deviceId) {
  return Tokens({{"grant_type", "authorization_code"},
                 {"code", std::string(code)},
                 {"code_verifier", signIn.verifier},
                 {"client_id", signIn.appId},
                 {"device_id", std::string(deviceId)},
                 {"redirect_uri", signIn.redirect},
                 {"state", signIn.state}},
                signIn.state, VkErrorKind::kSignInRefused);
}

VkTokens VkClient::Refresh(std::string_view appId, std::string_view refreshToken,
                           std::string_view deviceId) {
  const std::string state = RandomUrlToken();
  return Tokens({{"grant_type", "refresh_token"},
                 {"refresh_token", std::string(refreshToken)},
                 {"client_id", std::string(appId)},
                 {"device_id", std::string(deviceId)},
                 {"state", state}},
                state, VkErrorKind::kSignInAgain);
}

nlohmann::json VkClient::Call(const char* method, Form params, std::string_view token) {
  params.emplace_back("access_token", std::string(token));
  params.emplace_back("v", kVkApiVersion);
  const HttpReply reply = Exchange(endpoints_.api + "/" + method, params);
  if (reply.status != 200)
    throw VkError(reply.status >= 500 ? VkErrorKind::kServerFailed : VkErrorKind::kBadAnswer,
                  StatusReason(reply));
  VkReply read = Usable(ReadVkReply(reply.body), method);
  if (read.failure) throw VkErrorOf(*read.failure, std::chrono::system_clock::now());
  return std::move(read.response);
}

std::vector<VkGroup> VkClient::ManagedGroups(std::string_view token) {
  return Usable(
      ReadVkGroups(Call("groups.get",
                        {{"filter", "admin,editor"}, {"extended", "1"}, {"count", "1000"}}, token)),
      "groups.get");
}

namespace {

// The photos, then the link: VK shows the photos and keeps the link's card
// beside them.
std::string Attachments(const VkWallPostRequest& request) {
  std::string joined;
  for (const std::string& photo : request.photos) joined += photo + ",";
  return joined + request.link;
}

}  // namespace

std::int64_t VkClient::PostOnWall(std::string_view token, const VkWallPostRequest& request) {
  Form params{{"owner_id", std::to_string(request.ownerId)},
              {"message", request.message},
              {"attachments", Attachments(request)},
              {"guid", request.guid}};
  if (request.fromGroup) params.emplace_back("from_group", "1");
  if (request.publishDate)
    params.emplace_back("publish_date", std::to_string(*request.publishDate));
  if (request.captcha) {
    params.emplace_back("captcha_sid", request.captcha->sid);
    params.emplace_back("captcha_key", request.captcha->key);
  }
  return Usable(ReadVkPostId(Call("wall.post", std::move(params), token)), "wall.post");
}

std::vector<VkWallItem> VkClient::Wall(std::string_view token, std::int64_t ownerId, int count) {
  return Usable(ReadVkWall(Call("wall.get",
                                {{"owner_id", std::to_string(ownerId)},
                                 {"count", std::to_string(count)},
                                 {"filter", "all"}},
                                token)),
                "wall.get");
}

}  // namespace quillbay
