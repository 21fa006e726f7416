// The Mastodon calls for pictures: the server's limits, the upload and the
// wait for its processing.
#include <nlohmann/json.hpp>

#include "networks/mastodon/mastodon_client.h"
#include "publishing/answer_fields.h"
#include "publishing/multipart_form.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = MastodonError::Kind;

// Up to 16 MB go up; the server may take its time over them.
constexpr HttpExchangeLimits kUploadLimits{std::chrono::seconds(5), std::chrono::seconds(120),
                                           1024 * 1024};

std::optional<std::size_t> Count(const json& object, const char* name, std::size_t low,
                                 std::size_t high, std::size_t absent) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return absent;
  if (!found->is_number_unsigned()) return std::nullopt;
  const auto value = found->get<std::uint64_t>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<std::size_t>(value);
}

const json* Object(const json& parent, const char* name) {
  const auto found = parent.find(name);
  return found != parent.end() && found->is_object() ? &*found : nullptr;
}

}  // namespace

std::optional<MastodonMediaLimits> ReadMastodonMediaLimits(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  MastodonMediaLimits limits;
  const json* configuration = Object(*object, "configuration");
  if (!configuration) return limits;
  if (const json* statuses = Object(*configuration, "statuses")) {
    const auto count = Count(*statuses, "max_media_attachments", 1, 100, limits.maxAttachments);
    if (!count) return std::nullopt;
    limits.maxAttachments = *count;
  }
  if (const json* media = Object(*configuration, "media_attachments")) {
    const auto bytes =
        Count(*media, "image_size_limit", 1024, std::size_t{1} << 31, limits.imageBytes);
    const auto matrix = Count(*media, "image_matrix_limit", 1024, std::size_t{1} << 40,
                              static_cast<std::size_t>(limits.imageMatrix));
    const auto description = Count(*media, "description_limit", 1, 100000, limits.descriptionLimit);
    if (!bytes || !matrix || !description) return std::nullopt;
    limits.imageBytes = *bytes;
    limits.imageMatrix = static_cast<long long>(*matrix);
    limits.descriptionLimit = *description;
  }
  return limits;
}

std::optional<MastodonMedia> ReadMastodonMedia(std::string_view body, long status) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto id = StringField(*object, "id", 64);
  if (!id || id->find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") != std::string::npos)
    return std::nullopt;
  const auto url = object->find("url");
  const bool hasUrl =
      url != object->end() && url->is_string() && !url->get_ref<const std::string&>().empty();
  return MastodonMedia{std::move(*id), hasUrl && status == 200};
}

MastodonMediaLimits MastodonClient::MediaLimits(std::string_view token) {
  HttpExchange request;
  request.url = server_ + "/api/v2/instance";
  request.headers = {"Accept: application/json"};
  if (!token.empty()) request.headers.push_back("Authorization: Bearer " + std::string(token));
  return UsableAnswer<Kind>(ReadMastodonMediaLimits(Call(request).body), "instance");
}

MastodonMedia MastodonClient::UploadMedia(std::string_view token, const std::string& bytes,
                                          std::string_view mimeType, std::string_view description) {
  const std::string extension = mimeType == "image/png" ? "png" : "jpg";
  MultipartForm form;
  form.AddFile("file", "picture." + extension, mimeType, bytes);
  form.AddField("description", description);
  form.AddField("focus", "0.0,0.0");
  HttpExchange request;
  request.method = "POST";
  request.url = server_ + "/api/v2/media";
  request.headers = {"Authorization: Bearer " + std::string(token),
                     "Content-Type: " + form.ContentType(), "Accept: application/json"};
  request.body = form.Body();
  const HttpReply reply = Call(request, kUploadLimits);
  return UsableAnswer<Kind>(ReadMastodonMedia(reply.body, reply.status), "media");
}

MastodonMedia MastodonClient::MediaState(std::string_view token, std::string_view id) {
  HttpExchange request;
  request.url = server_ + "/api/v1/media/" + PercentEncodeQueryValue(id);
  request.headers = {"Authorization: Bearer " + std::string(token), "Accept: application/json"};
  const HttpReply reply = Call(request);
  return UsableAnswer<Kind>(ReadMastodonMedia(reply.body, reply.status), "media");
}

}  // namespace quillbay
