#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/network.h"
#include "publishing/post_history.h"

// One post to one network, the same way for every network: the key taken
// from the history when an earlier try left one, the "sending" outcome
// written down before the request (and nothing sent when it cannot be),
// the look-up of a post under a key the server no longer keeps, and the
// outcome written once the answer is known. The history is written by the
// thread that owns it (the GUI thread): PlanSending, WriteDownSendingTo and
// RecordSent run there, SendPost on a worker.
namespace quillbay {

// What the history says of the next post of the address to the account.
struct SendingPlan {
  KeptKey key;
  // On a network that cannot look up: the latest post may already be out,
  // and nothing is sent before the user has said it is not there.
  bool askFirst = false;
  // That post was left "sending" (the program ended before the answer),
  // not "uncertain" (an answer lost on the way).
  bool interrupted = false;
};
SendingPlan PlanSending(const PostHistory* history, const Network& network,
                        const NetworkAccount& account, std::string_view url, std::int64_t now);

// The post's "sending" outcome under `key`, written down; the post's id (0
// without a history). nullopt: the history would not take it, and nothing
// may be sent (the preview says kHistoryNotWrittenNotice).
std::optional<std::int64_t> WriteDownSendingTo(PostHistory* history, const Network& network,
                                               const NetworkAccount& account,
                                               const PostTexts& texts, const KeptKey& key,
                                               std::int64_t now);

struct SendResult {
  std::optional<PublishedPost> published;
  std::optional<NetworkError> error;
  // The post was looked for under a stale key, nothing was sent: when it
  // was not there, it goes again under a new key.
  bool lookedUp = false;
  bool notThere = false;
};
// On the worker: looks the post up first when its key is stale, else
// publishes it under its key. Never throws: a failure the network did not
// foresee may have made the post, and is one that MayBeMade.
SendResult SendPost(HttpExchanger& http, SecretStore* secrets, const Network& network,
                    const NetworkAccount& account, const NetworkPost& post, const KeptKey& key);

// Writes down what came of it: "posted" with its link; "failed" with
// `reason` when the post surely was not made; "uncertain" when it may be
// out on a network that cannot look up; nothing (the outcome stays
// "sending" under its key, for the next try to ask under) when it may be
// made elsewhere, or when only a look-up was made. The outcome now standing.
OutcomeState RecordSent(PostHistory* history, const Network& network, const NetworkAccount& account,
                        std::int64_t postId, const KeptKey& key, const SendResult& result,
                        std::string_view reason, std::int64_t now);

// The whole of a post on one thread, for a caller that owns the history
// there: `userSaysNotThere` is the user's word that a post which may be out
// is not. `written` false: the history would not take the "sending"
// outcome and nothing was sent; `asked`: nothing was sent for want of the
// user's word.
struct PublishOutcome {
  SendResult result;
  OutcomeState state = OutcomeState::kSending;
  KeptKey key;
  bool written = true;
  bool asked = false;
};
PublishOutcome PublishThrough(PostHistory* history, const Network& network, HttpExchanger& http,
                              SecretStore* secrets, const NetworkAccount& account,
                              const NetworkPost& post, std::int64_t now,
                              bool userSaysNotThere = false);

}  // namespace quillbay
