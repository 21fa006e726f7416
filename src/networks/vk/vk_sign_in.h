#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Signing in with VK ID: OAuth 2.1's authorization code with PKCE (S256) and
// a state. The address of VK ID's authorize page to open in the program's
// view, and the check of the address VK ID sends the view back to, which
// carries the code and the device id the exchange needs beside it.
namespace quillbay {

// VK ID's scopes are separated by blanks. wall: posting; groups: the
// communities the account runs and posting as one.
inline constexpr const char* kVkScopes = "wall groups";

// Where VK ID sends the view back after the user's answer, as the app's
// settings in VK ID's cabinet must list it: the scheme VK's own native SDKs
// use for an app, caught by the view and never loaded.
std::string VkRedirectFor(std::string_view appId);

struct VkSignIn {
  std::string idBase;    // VK ID's address: https://id.vk.com, a test server's in tests
  std::string appId;     // the app's id in VK ID's cabinet
  std::string redirect;  // VkRedirectFor(appId) unless a test gives another
  std::string verifier;  // PKCE: kept here, only its hash goes to the page
  std::string state;
  std::string authorizeUrl;
};

// A new sign-in: a fresh verifier and state (32 random bytes each, base64url)
// and the authorize page's address.
VkSignIn BeginVkSignIn(const std::string& idBase, const std::string& appId,
                       const std::string& redirect);

// An app id as VK ID's cabinet gives it: 1 to 12 digits.
bool IsVkAppId(std::string_view text);

// What an address the view is about to load means for a sign-in under way.
struct VkSignInRedirect {
  enum class Kind {
    kNotOurs,    // not the redirect address: the view goes on
    kCode,       // VK ID's code and device id, the state checked
    kRefused,    // the user or VK ID said no (`error`, `error_description`)
    kWrongState  // the state is not this sign-in's: refused, nothing exchanged
  };
  Kind kind = Kind::kNotOurs;
  std::string code;
  std::string deviceId;
  std::string reason;  // for display
};
VkSignInRedirect ReadVkSignInRedirect(const VkSignIn& signIn, std::string_view address);

}  // namespace quillbay
