#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Readers of a Mastodon server's answers. Every answer is untrusted: each
// reader takes the fields it needs, checks their type and form, and gives
// nullopt for anything else. Texts kept for display are bounded and free of
// control characters.
namespace quillbay {

// POST /api/v1/apps: the application's client id and secret.
struct MastodonApp {
  std::string clientId;
  std::string clientSecret;
};
std::optional<MastodonApp> ReadMastodonApp(std::string_view body);

// POST /oauth/token: a Bearer access token.
std::optional<std::string> ReadMastodonToken(std::string_view body);

// GET /api/v1/accounts/verify_credentials: whose account the token is.
struct MastodonAccountInfo {
  std::string id;
  std::string username;     // letters, digits and "_"
  std::string displayName;  // for display; may be empty
  std::string url;          // the profile page, http or https; may be empty
};
std::optional<MastodonAccountInfo> ReadMastodonAccount(std::string_view body);

// GET /api/v2/instance: configuration.statuses. A server that names no
// limits has Mastodon's own (500, and 23 per address).
struct MastodonLimits {
  std::size_t maxCharacters = 500;
  std::size_t charactersPerUrl = 23;
};
std::optional<MastodonLimits> ReadMastodonLimits(std::string_view body);

// POST /api/v1/statuses: the status's id and its page (url, or uri when the
// url is null).
struct MastodonStatus {
  std::string id;
  std::string url;
};
std::optional<MastodonStatus> ReadMastodonStatus(std::string_view body);

// An error answer: {"error": "...", "error_description": "..."}, the two
// joined for display.
std::optional<std::string> ReadMastodonError(std::string_view body);

// Printable ASCII without blanks or quotes, at most 4096 bytes: the form of
// client ids, secrets, tokens and codes.
bool IsOAuthValue(std::string_view text);

}  // namespace quillbay
