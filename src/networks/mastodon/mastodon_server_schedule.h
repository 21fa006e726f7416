#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_scheduled.h"
#include "publishing/http_exchange.h"
#include "publishing/secret_store.h"

// A post scheduled on Mastodon is kept by the server: made, listed, moved
// and cancelled there with the account's kept token. Blocking: run on a
// worker thread. Each throws MastodonError or SecretStoreUnavailable.
namespace quillbay {

// Made under the request's Idempotency-Key, which the server answers a
// second time with the first answer: a lost answer is asked once more.
MastodonScheduledStatus ScheduleOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                           const MastodonPublishRequest& request, MastodonTime at);
std::vector<MastodonScheduledStatus> ScheduledOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                                         const std::string& server,
                                                         const std::string& name);
MastodonScheduledStatus MoveOnMastodon(HttpExchanger& http, SecretStore& secrets,
                                       const std::string& server, const std::string& name,
                                       std::string_view id, MastodonTime at);
void CancelOnMastodon(HttpExchanger& http, SecretStore& secrets, const std::string& server,
                      const std::string& name, std::string_view id);

// A refusal of the time itself (too near, or past), which the program
// answers by keeping the post and sending it at its time.
bool MastodonRefusedTheTime(const MastodonError& error);

}  // namespace quillbay
