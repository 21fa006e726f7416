#include "networks/vk/vk_photos.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"
#include "publishing/multipart_form.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Form = std::vector<std::pair<std::string, std::string>>;

// Up to 50 MB go up.
constexpr HttpExchangeLimits kUploadLimits{std::chrono::seconds(5), std::chrono::seconds(120),
                                           64 * 1024};

// The upload address comes in VK's answer: it is taken only as https, or as
// plain http to this machine (the tests' server).
bool UsableUploadUrl(const std::string& url) {
  if (url.size() > 2048 || url.find_first_of(" \r\n\t") != std::string::npos) return false;
  if (url.rfind("https://", 0) == 0) return true;
  for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://[::1]:"})
    if (url.rfind(local, 0) == 0) return true;
  return false;
}

std::optional<std::int64_t> Integer(const json& object, const char* name, std::int64_t low,
                                    std::int64_t high) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<std::int64_t>();
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::string VkClient::WallUploadServer(std::string_view token, std::int64_t groupId) {
  Form params;
  if (groupId != 0) params.emplace_back("group_id", std::to_string(groupId));
  const json response = Call("photos.getWallUploadServer", std::move(params), token);
  const auto url = response.is_object() ? StringField(response, "upload_url", 2048) : std::nullopt;
  if (!url || !UsableUploadUrl(*url))
    throw VkError(VkErrorKind::kBadAnswer, "the photos.getWallUploadServer answer is not usable");
  return *url;
}

VkUploadedPhoto VkClient::UploadWallPhoto(const std::string& uploadUrl, const std::string& bytes,
                                          std::string_view mimeType) {
  MultipartForm form;
  form.AddFile("photo", mimeType == "image/png" ? "photo.png" : "photo.jpg", mimeType, bytes);
  HttpExchange request;
  request.method = "POST";
  request.url = uploadUrl;
  request.headers = {"Content-Type: " + form.ContentType(), "Accept: application/json"};
  request.body = form.Body();
  HttpReply reply;
  try {
    reply = http_.Exchange(request, kUploadLimits);
  } catch (const AppError& e) {
    throw VkError(VkErrorKind::kNetwork, e.what());
  }
  if (reply.status != 200)
    throw VkError(reply.status >= 500 ? VkErrorKind::kServerFailed : VkErrorKind::kBadAnswer,
                  StatusReason(reply));
  const auto object = ParsedObject(reply.body);
  if (object && object->contains("error"))
    throw VkError(VkErrorKind::kRejected,
                  "the upload server refused the photo: " + StringOrEmpty(*object, "error"));
  const auto server = object ? Integer(*object, "server", 0, std::int64_t{1} << 53) : std::nullopt;
  const auto photo = object ? StringField(*object, "photo", 64 * 1024) : std::nullopt;
  const auto hash = object ? StringField(*object, "hash", 256) : std::nullopt;
  // An upload that took no photo answers "[]" for it.
  if (!server || !photo || !hash || *photo == "[]")
    throw VkError(VkErrorKind::kBadAnswer, "the upload server's answer is not usable");
  return {*server, *photo, *hash};
}

std::string VkClient::SaveWallPhoto(std::string_view token, std::int64_t groupId,
                                    const VkUploadedPhoto& uploaded, std::string_view caption) {
  Form params{{"server", std::to_string(uploaded.server)},
              {"photo", uploaded.photo},
              {"hash", uploaded.hash}};
  if (groupId != 0) params.emplace_back("group_id", std::to_string(groupId));
  if (!caption.empty()) params.emplace_back("caption", std::string(caption));
  const json response = Call("photos.saveWallPhoto", std::move(params), token);
  constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
  const json* saved = response.is_array() && !response.empty() ? &response.front() : nullptr;
  const auto id = saved && saved->is_object() ? Integer(*saved, "id", 1, kMaxId) : std::nullopt;
  const auto owner =
      saved && saved->is_object() ? Integer(*saved, "owner_id", -kMaxId, kMaxId) : std::nullopt;
  if (!id || !owner || *owner == 0)
    throw VkError(VkErrorKind::kBadAnswer, "the photos.saveWallPhoto answer is not usable");
  return "photo" + std::to_string(*owner) + "_" + std::to_string(*id);
}

VkPublished PublishToVkWithPhotos(VkClient& client, const VkSession& session, const VkWall& wall,
                                  const VkPost& post, const std::string& key, bool mayExist,
                                  const std::vector<DescribedPicture>& pictures,
                                  const std::optional<VkCaptchaAnswer>& captcha) {
  if (!post.Fits())
    throw VkError(VkErrorKind::kTooLong, "the post has " + std::to_string(post.length) +
                                             " characters of " + std::to_string(kVkMessageLimit));
  if (pictures.size() > kVkPhotoLimit)
    throw VkError(VkErrorKind::kRejected, "a wall post takes at most nine photos beside its link");
  if (mayExist)
    if (auto found = FindVkPost(client, session, wall, post)) return *found;
  const std::int64_t owner = wall.OwnerId(session.userId);
  VkWallPostRequest request{owner, wall.communityId != 0, post.message, post.link, key, captcha};
  if (!pictures.empty()) {
    const std::string uploadUrl = client.WallUploadServer(session.accessToken, wall.communityId);
    for (const DescribedPicture& picture : pictures) {
      const VkUploadedPhoto uploaded =
          client.UploadWallPhoto(uploadUrl, picture.picture.bytes, picture.picture.mimeType);
      request.photos.push_back(
          client.SaveWallPhoto(session.accessToken, wall.communityId, uploaded, picture.alt));
    }
  }
  const std::int64_t id = client.PostOnWall(session.accessToken, request);
  return VkPublished{owner, id, VkPostLink(owner, id), false};
}

}  // namespace quillbay
