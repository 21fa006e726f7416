#include "networks/mastodon/mastodon_sign_in.h"

#include "networks/mastodon/mastodon_client.h"
#include "publishing/answer_fields.h"
#include "publishing/oauth_pkce.h"
#include "services/share_texts.h"

namespace quillbay {

MastodonSignIn BeginMastodonSignIn(const std::string& server, const MastodonApp& app) {
  MastodonSignIn signIn{server, app, RandomUrlToken(), RandomUrlToken(), {}};
  signIn.authorizeUrl =
      server +
      "/oauth/authorize?response_type=code&client_id=" + PercentEncodeQueryValue(app.clientId) +
      "&redirect_uri=" + PercentEncodeQueryValue(kMastodonRedirect) +
      "&scope=" + PercentEncodeQueryValue(kMastodonScopes) + "&state=" + signIn.state +
      "&code_challenge=" + PkceChallenge(signIn.verifier) + "&code_challenge_method=S256&lang=ru";
  return signIn;
}

SignInRedirect ReadSignInRedirect(const MastodonSignIn& signIn, std::string_view address) {
  using Kind = SignInRedirect::Kind;
  const std::string_view redirect = kMastodonRedirect;
  // The scheme is compared without regard to case, as an engine may give it
  // in lower case; the rest exactly.
  if (address.size() < redirect.size()) return {};
  for (std::size_t i = 0; i < redirect.size(); ++i) {
    char c = address[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != redirect[i]) return {};
  }
  const std::string_view rest = address.substr(redirect.size());
  if (!rest.empty() && rest.front() != '?' && rest.front() != '#') return {};
  const auto state = QueryValue(address, "state");
  if (!state || *state != signIn.state)
    return {Kind::kWrongState, {}, "the state of the answer is not this sign-in's"};
  if (const auto error = QueryValue(address, "error")) {
    std::string reason = *error;
    if (const auto description = QueryValue(address, "error_description"))
      reason += ": " + *description;
    return {Kind::kRefused, {}, ShownText(reason)};
  }
  const auto code = QueryValue(address, "code");
  if (!code || !IsOAuthValue(*code)) return {Kind::kRefused, {}, "the answer carries no code"};
  return {Kind::kCode, *code, {}};
}

}  // namespace quillbay
