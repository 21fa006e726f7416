// VK ID's sign-in as the view sees it: the authorize page's address carries
// the PKCE challenge of a fresh 32-byte verifier and a fresh state, and the
// address VK ID sends the view back to gives a code only with this sign-in's
// state and a device id.
#include "networks/vk/vk_sign_in.h"

#include <gtest/gtest.h>

#include "publishing/oauth_pkce.h"

namespace quillbay {
namespace {

using Kind = VkSignInRedirect::Kind;

TEST(VkSignIn, AsksForTheCodeWithAChallengeOfAFreshVerifierAndState) {
  // Both sign-ins get identical arguments, so a verifier or state that differs can't owe it to the
  // input.
  const VkSignIn first = BeginVkSignIn("https://id.vk.com", "51234567", VkRedirectFor("51234567"));
  const VkSignIn second = BeginVkSignIn("https://id.vk.com", "51234567", VkRedirectFor("51234567"));
  // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters; padding would make
  // it 44.
  EXPECT_EQ(first.verifier.size(), 43u);  // 32 bytes, base64url without padding
  EXPECT_EQ(first.state.size(), 43u);
  EXPECT_NE(first.verifier, second.verifier);
  EXPECT_NE(first.state, second.state);
  EXPECT_EQ(first.authorizeUrl.rfind("https://id.vk.com/authorize?", 0), 0u);
  // The values are std::string because the state and the challenge are known only once the sign-in
  // has begun.
  const struct {
    const char* name;
    std::string value;
  } expected[] = {
      {"response_type", "code"},
      {"client_id", "51234567"},
      {"redirect_uri", "vk51234567://vk.com/blank.html"},
      {"scope", "wall groups"},
      {"state", first.state},
      {"code_challenge", PkceChallenge(first.verifier)},
      {"code_challenge_method", "S256"},
  };
  // The values are compared in plain form, so QueryValue must undo any escaping of the redirect's
  // "://" and the scope's space. A missing parameter reads as "<absent>" and fails under its name.
  for (const auto& e : expected)
    EXPECT_EQ(QueryValue(first.authorizeUrl, e.name).value_or("<absent>"), e.value) << e.name;
  // PKCE holds only while the verifier stays out of this address: the challenge is its hash, and
  // the verifier itself is shown later, when the code is exchanged.
  EXPECT_FALSE(QueryValue(first.authorizeUrl, "code_verifier"));
}

TEST(VkSignIn, ReadsTheRedirectOnlyWithThisSignInsState) {
  const VkSignIn signIn = BeginVkSignIn("https://id.vk.com", "51234567", VkRedirectFor("51234567"));
  const std::string back = "vk51234567://vk.com/blank.html";
  // The state is joined on unescaped, and it starts with "&" because each row using it already has
  // a "?" and a parameter before it.
  const std::string state = "&state=" + signIn.state;
  // Scheme and host match in any case, but the path must match exactly: "BLANK.html" and
  // "blank.htmlx" are kNotOurs. A right state doesn't make up for another address, as the
  // authorize row shows. A missing state counts as a wrong one. With the right state, an error, a
  // missing code or device id, or a code holding a space ("a%20b") is kRefused.
  const struct {
    std::string address;
    Kind kind;
    const char* code;
    const char* device;
  } cases[] = {
      {back + "?code=c0de&device_id=dev-1&type=code_v2" + state, Kind::kCode, "c0de", "dev-1"},
      {"VK51234567://VK.COM/blank.html?code=c0de&device_id=d" + state, Kind::kCode, "c0de", "d"},
      {back + "?code=c0de&device_id=d&state=forged", Kind::kWrongState, "", ""},
      {back + "?code=c0de&device_id=d", Kind::kWrongState, "", ""},
      {back + "?error=access_denied&error_description=user+denied" + state, Kind::kRefused, "", ""},
      {back + "?code=c0de" + state, Kind::kRefused, "", ""},
      {back + "?device_id=d" + state, Kind::kRefused, "", ""},
      {back + "?code=a%20b&device_id=d" + state, Kind::kRefused, "", ""},
      {"vk51234567://vk.com/blank.htmlx?code=c&device_id=d" + state, Kind::kNotOurs, "", ""},
      {"vk51234567://vk.com/BLANK.html?code=c&device_id=d" + state, Kind::kNotOurs, "", ""},
      {"https://id.vk.com/authorize?state=" + signIn.state, Kind::kNotOurs, "", ""},
  };
  for (const auto& c : cases) {
    const VkSignInRedirect read = ReadVkSignInRedirect(signIn, c.address);
    EXPECT_EQ(read.kind, c.kind) << c.address;
    // Any kind but kCode must leave code and device id empty, even when the address carried both,
    // as in the forged-state row.
    EXPECT_EQ(read.code, c.code) << c.address;
    EXPECT_EQ(read.deviceId, c.device) << c.address;
  }
  // The reason joins error and error_description with ": ", and the "+" in "user+denied" is read
  // as a space.
  EXPECT_EQ(ReadVkSignInRedirect(
                signIn, back + "?error=access_denied&error_description=user+denied" + state)
                .reason,
            "access_denied: user denied");
}

TEST(VkSignIn, TakesOnlyDigitsForAnAppId) {
  // The accepted length runs from 1 to 12 digits; the 13-digit id below is refused.
  for (const char* good : {"1", "51234567", "123456789012"}) EXPECT_TRUE(IsVkAppId(good)) << good;
  // " 12" and "-5" would pass a number parser such as strtol, so the check has to look at every
  // character.
  for (const char* bad : {"", "1234567890123", "12a4", " 12", "-5"})
    EXPECT_FALSE(IsVkAppId(bad)) << bad;
}

}  // namespace
}  // namespace quillbay
