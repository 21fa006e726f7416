#include "networks/vk/vk_sign_in.h"

#include "networks/vk/vk_answers.h"
#include "publishing/answer_fields.h"
#include "publishing/oauth_pkce.h"
#include "services/share_texts.h"

namespace quillbay {

std::string VkRedirectFor(std::string_view appId) {
  return "vk" + std::string(appId) + "://vk.com/blank.html";
}

bool IsVkAppId(std::string_view text) {
  if (text.empty() || text.size() > 12) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

VkSignIn BeginVkSignIn(const std::string& idBase, const std::string& appId,
                       const std::string& redirect) {
  VkSignIn signIn{idBase, appId, redirect, RandomUrlToken(), RandomUrlToken(), {}};
  signIn.authorizeUrl =
      idBase + "/authorize?response_type=code&client_id=" + PercentEncodeQueryValue(appId) +
      "&redirect_uri=" + PercentEncodeQueryValue(redirect) +
      "&scope=" + PercentEncodeQueryValue(kVkScopes) + "&state=" + signIn.state +
      "&code_challenge=" + PkceChallenge(signIn.verifier) + "&code_challenge_method=S256&lang_id=0";
  return signIn;
}

VkSignInRedirect ReadVkSignInRedirect(const VkSignIn& signIn, std::string_view address) {
  using Kind = VkSignInRedirect::Kind;
  const std::string_view redirect = signIn.redirect;
  // The scheme and host are compared without regard to case, as an engine
  // may give them in lower case; the path exactly.
  if (address.size() < redirect.size()) return {};
  const std::size_t pathAt = redirect.find('/', redirect.find("://") + 3);
  for (std::size_t i = 0; i < redirect.size(); ++i) {
    char c = address[i];
    if (i < pathAt && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char r = redirect[i];
    if (i < pathAt && r >= 'A' && r <= 'Z') r = static_cast<char>(r - 'A' + 'a');
    if (c != r) return {};
  }
  const std::string_view rest = address.substr(redirect.size());
  if (!rest.empty() && rest.front() != '?' && rest.front() != '#') return {};
  const auto state = QueryValue(address, "state");
  if (!state || *state != signIn.state)
    return {Kind::kWrongState, {}, {}, "the state of the answer is not this sign-in's"};
  if (const auto error = QueryValue(address, "error")) {
    std::string reason = *error;
    if (const auto description = QueryValue(address, "error_description"))
      reason += ": " + *description;
    return {Kind::kRefused, {}, {}, ShownText(reason)};
  }
  const auto code = QueryValue(address, "code");
  const auto device = QueryValue(address, "device_id");
  if (!code || !IsVkIdValue(*code)) return {Kind::kRefused, {}, {}, "the answer carries no code"};
  if (!device || !IsVkIdValue(*device))
    return {Kind::kRefused, {}, {}, "the answer carries no device id"};
  return {Kind::kCode, *code, *device, {}};
}

}  // namespace quillbay
