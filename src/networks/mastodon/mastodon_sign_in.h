#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_answers.h"
#include "publishing/oauth_pkce.h"

// Signing in to a Mastodon server with the authorization code flow, PKCE
// (S256) and a state: the address of the server's authorize page to open in
// the program's view, and the check of the address the server sends the
// view back to.
namespace quillbay {

struct MastodonSignIn {
  std::string server;
  MastodonApp app;
  std::string verifier;  // PKCE: kept here, only its hash goes to the page
  std::string state;
  std::string authorizeUrl;
};

// A new sign-in: a fresh verifier and state (32 random bytes each, base64url)
// and the authorize page's address.
MastodonSignIn BeginMastodonSignIn(const std::string& server, const MastodonApp& app);

// What an address the view is about to load means for a sign-in under way.
struct SignInRedirect {
  enum class Kind {
    kNotOurs,    // not the redirect address: the view goes on
    kCode,       // the server's code, its state checked
    kRefused,    // the user or the server said no (`error`, `error_description`)
    kWrongState  // the state is not this sign-in's: refused, nothing exchanged
  };
  Kind kind = Kind::kNotOurs;
  std::string code;
  std::string reason;  // for display
};
SignInRedirect ReadSignInRedirect(const MastodonSignIn& signIn, std::string_view address);

}  // namespace quillbay
