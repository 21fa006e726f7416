#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publishing/http_exchange.h"
#include "publishing/network.h"
#include "publishing/post_history.h"
#include "publishing/scheduled_posts.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"

// Sending what is due of the posts the program keeps for a time, the same
// for the headless sender and the window: each post claimed first, so that
// two senders never send one post, then sent through its network and the
// shared flow, and what came of it written down. Blocking: the window runs
// it on a worker thread, with a connection to the history of its own.
namespace quillbay {

// How long a claim holds before another sender may take the post up as one
// whose sender ended: far longer than a post's requests may take.
inline constexpr std::int64_t kClaimLeaseSeconds = 10 * 60;

struct DueRun {
  std::vector<std::int64_t> sent;
  std::vector<std::int64_t> failed;
  // Late beyond its allowance, or may already be out on a network that
  // cannot look: left for the window to ask.
  std::vector<std::int64_t> asked;
  // Sent with no answer that says it is out: left "sending" under its key,
  // for the next run to look up.
  std::vector<std::int64_t> unanswered;
  // The keyring could not be used: nothing was claimed, and each due post
  // carries `keyringNote`.
  std::vector<std::int64_t> waiting;
  std::string keyringNote;
};

using NetworkFinder = std::function<const Network*(std::string_view id)>;

// Sends every post due at `now` that may go by itself, and takes up those
// whose sender ended more than the lease ago. `catalogue`: the services the
// posts' texts are made with.
DueRun SendDuePosts(PostHistory& history, HttpExchanger& http, SecretStore* secrets,
                    const std::vector<CatalogueService>& catalogue, const NetworkFinder& networkOf,
                    std::int64_t now);

// The user's "send now" from the journal: the post claimed at once, due or
// not, and sent the same way; nothing when it was not waiting.
DueRun SendNowPost(PostHistory& history, HttpExchanger& http, SecretStore* secrets,
                   const std::vector<CatalogueService>& catalogue, const NetworkFinder& networkOf,
                   std::int64_t id, std::int64_t now);

// When a sender should next run: the next waiting post's time, or the end
// of the lease of a post left "sending" without an answer, whichever comes
// first after `now`; nullopt when nothing waits.
std::optional<std::int64_t> NextSendingTime(const ScheduledPosts& scheduled, std::int64_t now);

// The note a due post keeps when the keyring could not be used.
std::string KeyringWaitNote(SecretStoreUnavailable::Why why);

// A post with the user's own text for its network goes from the window,
// which makes the post of it.
inline constexpr const char* kEditedTextNote =
    "Пост с изменённым текстом отправляется из окна программы: откройте программу, и он уйдёт.";

}  // namespace quillbay
