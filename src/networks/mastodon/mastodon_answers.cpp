#include "networks/mastodon/mastodon_answers.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"
#include "services/share_address.h"

namespace quillbay {
namespace {

using nlohmann::json;

const json* Member(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool IsDigitsOrLetters(std::string_view text, bool underscore) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (underscore && c == '_')))
      return false;
  return true;
}

// A web page's address fit to be kept and opened: http or https, printable
// ASCII without blanks, quotes or angle brackets.
bool IsPageAddress(std::string_view text) {
  if (text.size() > 2048 || !IsWebAddress(text)) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  }
  return true;
}

// A count in [low, high], or nullopt; an absent member gives `fallback`.
std::optional<std::size_t> CountField(const json& object, const char* name, std::size_t low,
                                      std::size_t high, std::size_t fallback) {
  const json* value = Member(object, name);
  if (!value || value->is_null()) return fallback;
  if (!value->is_number_unsigned()) return std::nullopt;
  const auto number = value->get<std::uint64_t>();
  if (number < low || number > high) return std::nullopt;
  return static_cast<std::size_t>(number);
}

}  // namespace

bool IsOAuthValue(std::string_view text) {
  if (text.empty() || text.size() > 4096) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

std::optional<MastodonApp> ReadMastodonApp(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto id = StringField(*object, "client_id", 4096);
  auto secret = StringField(*object, "client_secret", 4096);
  if (!id || !secret || !IsOAuthValue(*id) || !IsOAuthValue(*secret)) return std::nullopt;
  return MastodonApp{std::move(*id), std::move(*secret)};
}

std::optional<std::string> ReadMastodonToken(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto token = StringField(*object, "access_token", 4096);
  const auto type = StringField(*object, "token_type", 20);
  if (!token || !IsOAuthValue(*token) || !type) return std::nullopt;
  std::string lower = *type;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower != "bearer") return std::nullopt;
  return std::move(*token);
}

std::optional<MastodonAccountInfo> ReadMastodonAccount(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto id = StringField(*object, "id", 64);
  auto username = StringField(*object, "username", 100);
  if (!id || !IsDigitsOrLetters(*id, false)) return std::nullopt;
  if (!username || !IsDigitsOrLetters(*username, true)) return std::nullopt;
  MastodonAccountInfo account{std::move(*id), std::move(*username), {}, {}};
  if (const auto name = StringField(*object, "display_name", 4096))
    account.displayName = ShownText(*name, 200);
  if (const auto url = StringField(*object, "url", 2048); url && IsPageAddress(*url))
    account.url = *url;
  return account;
}

std::optional<MastodonLimits> ReadMastodonLimits(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  MastodonLimits limits;
  const json* configuration = Member(*object, "configuration");
  if (!configuration || configuration->is_null()) return limits;
  if (!configuration->is_object()) return std::nullopt;
  const json* statuses = Member(*configuration, "statuses");
  if (!statuses || statuses->is_null()) return limits;
  if (!statuses->is_object()) return std::nullopt;
  const auto max = CountField(*statuses, "max_characters", 1, 1000000, limits.maxCharacters);
  const auto perUrl =
      CountField(*statuses, "characters_reserved_per_url", 0, 10000, limits.charactersPerUrl);
  if (!max || !perUrl) return std::nullopt;
  return MastodonLimits{*max, *perUrl};
}

std::optional<MastodonStatus> ReadMastodonStatus(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  auto id = StringField(*object, "id", 64);
  if (!id || !IsDigitsOrLetters(*id, false)) return std::nullopt;
  MastodonStatus status{std::move(*id), {}};
  for (const char* name : {"url", "uri"}) {
    const json* value = Member(*object, name);
    if (!value || value->is_null()) continue;
    if (!value->is_string() || !IsPageAddress(value->get_ref<const std::string&>()))
      return std::nullopt;
    if (status.url.empty()) status.url = value->get<std::string>();
  }
  if (status.url.empty()) return std::nullopt;
  return status;
}

std::optional<std::string> ReadMastodonError(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  const auto error = StringField(*object, "error", 4096);
  if (!error) return std::nullopt;
  std::string shown = ShownText(*error);
  if (const auto description = StringField(*object, "error_description", 4096))
    shown = ShownText(shown + ": " + *description);
  if (shown.empty()) return std::nullopt;
  return shown;
}

}  // namespace quillbay
