#include "networks/bluesky/pds_answers.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"

namespace quillbay {
namespace {

using nlohmann::json;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool AllOf(std::string_view text, bool (*ok)(char)) {
  for (const char c : text)
    if (!ok(c)) return false;
  return true;
}

// JWTs are three base64url parts joined by dots.
bool IsToken(std::string_view text) {
  return !text.empty() &&
         AllOf(text, [](char c) { return IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.'; });
}

bool IsCid(std::string_view text) { return text.size() <= 256 && AllOf(text, IsAsciiAlnum); }

bool IsAtUri(std::string_view text) {
  if (text.size() > 1024 || text.substr(0, 5) != "at://") return false;
  return AllOf(text.substr(5), [](char c) {
    return IsAsciiAlnum(c) || c == ':' || c == '.' || c == '/' || c == '-' || c == '_' ||
           c == '~' || c == '%';
  });
}

bool IsMimeType(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return false;
  return text.size() <= 100 && AllOf(text, [](char c) {
           return IsAsciiAlnum(c) || c == '/' || c == '-' || c == '+' || c == '.';
         });
}

}  // namespace

bool IsDid(std::string_view text) {
  if (text.size() > 2048 || text.substr(0, 4) != "did:") return false;
  const std::size_t colon = text.find(':', 4);
  if (colon == std::string_view::npos || colon == 4 || colon + 1 == text.size()) return false;
  if (!AllOf(text.substr(4, colon - 4), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  return AllOf(text.substr(colon + 1), [](char c) {
    return IsAsciiAlnum(c) || c == '.' || c == '_' || c == ':' || c == '%' || c == '-';
  });
}

bool IsHandle(std::string_view text) {
  if (text.empty() || text.size() > 253 || text.find('.') == std::string_view::npos) return false;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view label = text.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    if (!AllOf(label, [](char c) { return IsAsciiAlnum(c) || c == '-'; })) return false;
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

std::optional<PdsSession> ReadSession(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  PdsSession session;
  auto did = StringField(*object, "did", 2048);
  auto handle = StringField(*object, "handle", 253);
  auto access = StringField(*object, "accessJwt", kMaxTokenBytes);
  auto refresh = StringField(*object, "refreshJwt", kMaxTokenBytes);
  if (!did || !handle || !access || !refresh) return std::nullopt;
  if (!IsDid(*did) || !IsToken(*access) || !IsToken(*refresh)) return std::nullopt;
  for (char& c : *handle)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!IsHandle(*handle)) return std::nullopt;
  return PdsSession{std::move(*did), std::move(*handle), std::move(*access), std::move(*refresh)};
}

std::optional<PdsRecordRef> ReadRecordRef(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto uri = StringField(*object, "uri", 1024);
  if (!uri || !IsAtUri(*uri)) return std::nullopt;
  PdsRecordRef ref{std::move(*uri), {}};
  if (object->contains("cid")) {
    auto cid = StringField(*object, "cid", 256);
    if (!cid || !IsCid(*cid)) return std::nullopt;
    ref.cid = std::move(*cid);
  }
  return ref;
}

std::optional<BlobReference> ReadUploadedBlob(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  const auto blob = object->find("blob");
  if (blob == object->end() || !blob->is_object()) return std::nullopt;
  const auto ref = blob->find("ref");
  if (ref == blob->end() || !ref->is_object()) return std::nullopt;
  auto link = StringField(*ref, "$link", 256);
  auto mime = StringField(*blob, "mimeType", 100);
  const auto size = blob->find("size");
  if (!link || !IsCid(*link) || !mime || !IsMimeType(*mime)) return std::nullopt;
  if (size == blob->end() || !size->is_number_unsigned()) return std::nullopt;
  const auto bytes = size->get<std::uint64_t>();
  if (bytes > (std::uint64_t{1} << 40)) return std::nullopt;
  return BlobReference{std::move(*link), std::move(*mime), static_cast<std::size_t>(bytes)};
}

std::optional<PdsError> ReadError(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto name = StringField(*object, "error", 100);
  if (!name || !AllOf(*name, IsAsciiAlnum)) return std::nullopt;
  PdsError error{std::move(*name), {}};
  const auto message = object->find("message");
  if (message != object->end() && message->is_string())
    error.message = ShownText(message->get_ref<const std::string&>());
  return error;
}

}  // namespace quillbay
