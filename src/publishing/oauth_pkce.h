#pragma once
#include <optional>
#include <string>
#include <string_view>

// What every OAuth sign-in with PKCE in the program's view needs, whichever
// network it signs in to: random verifiers and states, the S256 challenge,
// and the query of the address the view is sent back to.
namespace quillbay {

// 32 random bytes from the system, base64url: verifiers, states, keys.
std::string RandomUrlToken();

// base64url (no padding) of the SHA-256 of the verifier.
std::string PkceChallenge(std::string_view verifier);

// The value of a query parameter of an address, percent-decoded; nullopt
// when it is absent.
std::optional<std::string> QueryValue(std::string_view address, std::string_view name);

}  // namespace quillbay
