#include "networks/mastodon/mastodon_server_schedule.h"

namespace quillbay {
namespace {

using Kind = MastodonError::Kind;

std::string Token(SecretStore& secrets, const std::string& server, const std::string& name) {
  auto token = KeptMastodonToken(secrets, server, name);
  if (!token) throw MastodonError(Kind::kNotConnected, "no usable token is kept for " + name);
  return std::move(*token);
}

}  // namespace

MastodonScheduledStatus ScheduleOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                           const MastodonPublishRequest& request, MastodonTime at) {
  if (!request.status.Fits())
    throw MastodonError(Kind::kTooLong, "the status is longer than the server allows");
  const std::string token = Token(secrets, request.server, request.name);
  MastodonClient client(http, request.server);
  const MastodonPostRequest post{request.status.text, request.visibility, request.idempotencyKey};
  for (int attempt = 0;; ++attempt) {
    try {
      return client.ScheduleStatus(token, post, at);
    } catch (const MastodonError& e) {
      if ((e.kind() != Kind::kNetwork && e.kind() != Kind::kServerFailed) || attempt >= 1) throw;
    }
  }
}

std::vector<MastodonScheduledStatus> ScheduledOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                                         const std::string& server,
                                                         const std::string& name) {
  return MastodonClient(http, server).ScheduledStatuses(Token(secrets, server, name));
}

MastodonScheduledStatus MoveOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                       const std::string& server, const std::string& name,
                                       std::string_view id, MastodonTime at) {
  return MastodonClient(http, server).MoveScheduledStatus(Token(secrets, server, name), id, at);
}

void CancelOnMastodon(HttpExchanger& http, SecretStore& secrets, const std::string& server,
                      const std::string& name, std::string_view id) {
  MastodonClient(http, server).CancelScheduledStatus(Token(secrets, server, name), id);
}

bool MastodonRefusedTheTime(const MastodonError& error) {
  // Mastodon words it "Validation failed: Scheduled at The scheduled date
  // must be in the future", naming the field first.
  return error.kind() == Kind::kRejected &&
         std::string_view(error.what()).find("Scheduled at") != std::string_view::npos;
}

}  // namespace quillbay
