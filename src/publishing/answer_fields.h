#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The first steps of every reader of an untrusted JSON text (a network's
// answer, a secret kept in the keyring): the text as an object, and its
// string members checked for their type and length.
namespace quillbay {

inline constexpr std::size_t kMaxShownReason = 300;

// The text as a JSON object; nullopt when it is not JSON or not an object.
std::optional<nlohmann::json> ParsedObject(std::string_view text);

// A string member of 1 to `maxBytes` bytes, or nullopt.
std::optional<std::string> StringField(const nlohmann::json& object, const char* name,
                                       std::size_t maxBytes);

// A string member, or "" when it is absent or not a string.
std::string StringOrEmpty(const nlohmann::json& object, const char* name);

// An untrusted text kept for display: ill-formed UTF-8 replaced, control
// characters dropped, cut to `maxBytes` on a whole grapheme.
std::string ShownText(std::string_view untrusted, std::size_t maxBytes = kMaxShownReason);

}  // namespace quillbay
