#include "networks/mastodon/mastodon_account.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = MastodonError::Kind;

// The keyring's items are read as untrusted as any other input.
// `toSignIn`: the registration must be able to sign in again, not only to
// take back a token it was given (which a registration of an earlier
// version, made for fewer scopes, still can).
std::optional<MastodonApp> ReadKeptApp(const std::string& text, bool toSignIn = true) {
  const auto object = ParsedObject(text);
  if (!object) return std::nullopt;
  MastodonApp app{StringOrEmpty(*object, "client_id"), StringOrEmpty(*object, "client_secret")};
  if (!IsOAuthValue(app.clientId) || !IsOAuthValue(app.clientSecret)) return std::nullopt;
  // A registration made for another redirect address cannot sign in.
  if (StringOrEmpty(*object, "redirect_uri") != kMastodonRedirect) return std::nullopt;
  // Nor can one made for fewer scopes than the program asks for.
  if (toSignIn && StringOrEmpty(*object, "scopes") != kMastodonScopes) return std::nullopt;
  return app;
}

std::string HostOf(std::string_view server) {
  std::string_view host = server.substr(server.find("://") + 3);
  return std::string(host);
}

MastodonRevocation Revoke(HttpExchanger& http, SecretStore& secrets, const std::string& server,
                          const std::optional<std::string>& kept) {
  using Revoked = MastodonRevocation::Kind;
  if (!kept) return {Revoked::kNoToken, {}};
  const auto object = ParsedObject(*kept);
  const std::string token = object ? StringOrEmpty(*object, "access_token") : std::string();
  if (!IsOAuthValue(token)) return {Revoked::kNoToken, {}};
  const auto app = secrets.Lookup(kMastodonAppServiceId, server);
  const auto readApp = app ? ReadKeptApp(*app, false) : std::nullopt;
  if (!readApp) return {Revoked::kNotRevoked, "регистрация программы на сервере не сохранилась"};
  try {
    MastodonClient(http, server).RevokeToken(*readApp, token);
    return {Revoked::kRevoked, {}};
  } catch (const MastodonError& e) {
    if (e.kind() == Kind::kNetwork) return {Revoked::kUnreachable, {}};
    return {Revoked::kNotRevoked, std::string("ответ сервера: ") + e.what()};
  }
}

// The account's token, or the error that says it must sign in again.
std::string KeptToken(SecretStore& secrets, const std::string& server, const std::string& name) {
  auto token = KeptMastodonToken(secrets, server, name);
  if (!token) throw MastodonError(Kind::kNotConnected, "no usable token is kept for " + name);
  return std::move(*token);
}

// Pages of the account's statuses looked through for a post: a blogger's
// hours, not a bot's.
constexpr int kLookUpPages = 3;

}  // namespace

std::string MastodonKeyringAccount(std::string_view server, std::string_view name) {
  return std::string(name) + " " + std::string(server);
}

MastodonApp MastodonAppFor(HttpExchanger& http, SecretStore& secrets, const std::string& server) {
  if (const auto kept = secrets.Lookup(kMastodonAppServiceId, server))
    if (const auto app = ReadKeptApp(*kept)) return *app;
  MastodonClient client(http, server);
  const MastodonApp app = client.RegisterApp();
  secrets.Store(kMastodonAppServiceId, server, "Quillbay: Mastodon " + HostOf(server),
                json{{"client_id", app.clientId},
                     {"client_secret", app.clientSecret},
                     {"redirect_uri", kMastodonRedirect},
                     {"scopes", kMastodonScopes}}
                    .dump());
  return app;
}

MastodonAccount FinishMastodonSignIn(HttpExchanger& http, SecretStore& secrets,
                                     const MastodonSignIn& signIn, std::string_view code) {
  MastodonClient client(http, signIn.server);
  const std::string token = client.ExchangeCode(signIn.app, code, signIn.verifier);
  const MastodonAccountInfo info = client.VerifyCredentials(token);
  MastodonAccount account{signIn.server, info.username + "@" + HostOf(signIn.server),
                          info.displayName, info.url};
  secrets.Store(kMastodonServiceId, MastodonKeyringAccount(account.server, account.name),
                "Quillbay: Mastodon " + account.name, json{{"access_token", token}}.dump());
  return account;
}

void DisconnectMastodonAccount(SecretStore& secrets, std::string_view server,
                               std::string_view name) {
  secrets.Remove(kMastodonServiceId, MastodonKeyringAccount(server, name));
}

MastodonRevocation SignOutOfMastodon(HttpExchanger& http, SecretStore& secrets,
                                     const std::string& server, std::string_view name) {
  const std::string account = MastodonKeyringAccount(server, name);
  const auto kept = secrets.Lookup(kMastodonServiceId, account);
  const MastodonRevocation revocation = Revoke(http, secrets, server, kept);
  if (secrets.Lookup(kMastodonServiceId, account) == kept)
    secrets.Remove(kMastodonServiceId, account);
  return revocation;
}

std::optional<std::string> KeptMastodonToken(SecretStore& secrets, std::string_view server,
                                             std::string_view name) {
  const auto kept = secrets.Lookup(kMastodonServiceId, MastodonKeyringAccount(server, name));
  if (!kept) return std::nullopt;
  const auto object = ParsedObject(*kept);
  std::string token = object ? StringOrEmpty(*object, "access_token") : std::string();
  if (!IsOAuthValue(token)) return std::nullopt;
  return token;
}

MastodonAccountCheck CheckMastodonAccount(HttpExchanger& http, SecretStore& secrets,
                                          const std::string& server, std::string_view name,
                                          bool withLimits) {
  MastodonAccountCheck check;
  std::optional<std::string> token;
  try {
    token = KeptMastodonToken(secrets, server, name);
  } catch (const SecretStoreUnavailable&) {
  }
  MastodonClient client(http, server);
  const auto refusedBy = [&](const auto& call) {
    try {
      call();
    } catch (const MastodonError& e) {
      if (token && e.kind() == Kind::kSignInNeeded && !check.refused) check.refused = e;
    }
  };
  if (withLimits) refusedBy([&] { check.limits = client.InstanceLimits(token.value_or("")); });
  if (token && !check.refused) refusedBy([&] { client.VerifyCredentials(*token); });
  return check;
}

std::string NewIdempotencyKey() { return RandomUrlToken(); }

MastodonStatus PublishToMastodon(HttpExchanger& http, SecretStore& secrets,
                                 const MastodonPublishRequest& request) {
  if (!request.status.Fits())
    throw MastodonError(Kind::kTooLong, "the status is longer than the server allows");
  const std::string token = KeptToken(secrets, request.server, request.name);
  MastodonClient client(http, request.server);
  const MastodonPostRequest post{request.status.text, request.visibility, request.idempotencyKey};
  for (int attempt = 0;; ++attempt) {
    try {
      return client.PostStatus(token, post);
    } catch (const MastodonError& e) {
      if ((e.kind() != Kind::kNetwork && e.kind() != Kind::kServerFailed) || attempt >= 1) throw;
    }
  }
}

std::optional<MastodonStatus> FindMastodonPost(HttpExchanger& http, SecretStore& secrets,
                                               const MastodonLookUpRequest& request) {
  const std::string token = KeptToken(secrets, request.server, request.name);
  MastodonClient client(http, request.server);
  const MastodonAccountInfo account = client.VerifyCredentials(token);
  std::string maxId;
  for (int page = 0; page < kLookUpPages; ++page) {
    const auto listed = client.AccountStatuses(token, account.id, maxId);
    if (const auto found = FindMadeStatus(listed, request.address, request.title, request.since))
      return found;
    if (listed.size() < static_cast<std::size_t>(kMastodonStatusesPage) ||
        ReachesBefore(listed, request.since))
      return std::nullopt;
    maxId = listed.back().status.id;
  }
  throw MastodonError(Kind::kBadAnswer,
                      "too many statuses since the post was sent to look through");
}

}  // namespace quillbay
