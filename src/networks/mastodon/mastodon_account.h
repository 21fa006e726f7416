#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_client.h"
#include "networks/mastodon/mastodon_sign_in.h"
#include "publishing/secret_store.h"

// A connected Mastodon account: the server and the account's name in the
// settings; the program's registration with the server (client id and
// secret, service "mastodon-app", account "<server>") and the account's
// access token (service "mastodon", account "<username>@<host> <server>")
// in the keyring. Every call blocks: run it on a worker thread.
namespace quillbay {

inline constexpr const char* kMastodonAppServiceId = "mastodon-app";

struct MastodonAccount {
  std::string server;  // as CheckedMastodonServer gives it
  std::string name;    // "<username>@<host>"
  std::string displayName;
  std::string profileUrl;
};

// The keyring's account attribute of an account.
std::string MastodonKeyringAccount(std::string_view server, std::string_view name);

// The program's registration with the server: the one kept in the keyring,
// or a new one made (POST /api/v1/apps) and kept. Throws MastodonError or
// SecretStoreUnavailable.
MastodonApp MastodonAppFor(HttpExchanger& http, SecretStore& secrets, const std::string& server);

// Exchanges the code the redirect carried (with the sign-in's verifier),
// asks whose account the token is, and keeps the token in the keyring.
// Throws MastodonError (kSignInRefused for a refused exchange) or
// SecretStoreUnavailable; nothing is kept then.
MastodonAccount FinishMastodonSignIn(HttpExchanger& http, SecretStore& secrets,
                                     const MastodonSignIn& signIn, std::string_view code);

void DisconnectMastodonAccount(SecretStore& secrets, std::string_view server,
                               std::string_view name);

// What came of asking the server to revoke the account's kept token.
struct MastodonRevocation {
  enum class Kind {
    kRevoked,      // the server took it back
    kNoToken,      // none is kept: nothing to revoke
    kUnreachable,  // no answer: the token may still work on the server
    kNotRevoked,   // the server refused, or the registration is not kept
  };
  Kind kind = Kind::kNoToken;
  std::string reason;  // for kNotRevoked: the server's words
};

// "выйти": revokes the account's kept token on the server (POST
// /oauth/revoke with the program's registration), since a token the user
// threw away must not go on working there, then removes it from the keyring
// whatever the server said, unless a sign-in meanwhile kept another. Throws
// only SecretStoreUnavailable (the keyring could not be read or changed).
MastodonRevocation SignOutOfMastodon(HttpExchanger& http, SecretStore& secrets,
                                     const std::string& server, std::string_view name);

// The account's token as kept in the keyring; nullopt when none is, or it
// cannot be read. Throws SecretStoreUnavailable.
std::optional<std::string> KeptMastodonToken(SecretStore& secrets, std::string_view server,
                                             std::string_view name);

// Whether the server still takes the account's kept token
// (verify_credentials), and, when asked for, the server's limits fetched
// with it. A token kept and refused (401) by either call is `refused`; any
// other failure says nothing of the token and is passed over, as is an
// account with no token kept.
struct MastodonAccountCheck {
  std::optional<MastodonLimits> limits;
  std::optional<MastodonError> refused;
};
MastodonAccountCheck CheckMastodonAccount(HttpExchanger& http, SecretStore& secrets,
                                          const std::string& server, std::string_view name,
                                          bool withLimits);

// A new Idempotency-Key: 32 random bytes, base64url.
std::string NewIdempotencyKey();

struct MastodonPublishRequest {
  std::string server;
  std::string name;
  MastodonStatusText status;
  MastodonVisibility visibility = MastodonVisibility::kPublic;
  std::string idempotencyKey;  // made and kept in the history before this call
};

// Posts the status with the account's kept token under the request's
// Idempotency-Key; an answer lost on the way (no answer, a 5xx) is asked for
// once more under the same key, which the server answers with the status it
// made the first time, so the account never holds the post twice. Throws
// MastodonError (kSignInNeeded when the token was revoked) or
// SecretStoreUnavailable.
MastodonStatus PublishToMastodon(HttpExchanger& http, SecretStore& secrets,
                                 const MastodonPublishRequest& request);

// A post left "sending" under a key older than the server keeps keys for.
struct MastodonLookUpRequest {
  std::string server;
  std::string name;
  std::string address;                          // the post's address, which a link of the status is
  std::string title;                            // the post's title, which the status's text holds
  std::chrono::system_clock::time_point since;  // when it was first sent
};

// Looks for the post among the account's statuses made since it was first
// sent (verify_credentials for the account's id, then its statuses, a few
// pages at most). nullopt: it is not there. Throws MastodonError when the
// look-up cannot be made or cannot reach back far enough, or
// SecretStoreUnavailable.
std::optional<MastodonStatus> FindMastodonPost(HttpExchanger& http, SecretStore& secrets,
                                               const MastodonLookUpRequest& request);

}  // namespace quillbay
