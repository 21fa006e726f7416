#include "publishing/network_publishing.h"

#include <iostream>

#include "publishing/sending_record.h"

namespace quillbay {

namespace {

std::optional<ServiceOutcome> Latest(const PostHistory* history, const Network& network,
                                     const NetworkAccount& account, std::string_view url) {
  if (!history) return std::nullopt;
  const auto latest = history->LatestForAddress(url);
  const auto it = latest.find(std::string(network.Id()));
  if (it == latest.end() || it->second.account != network.HistoryAccount(account))
    return std::nullopt;
  return it->second;
}

void Record(PostHistory& history, std::int64_t postId, const ServiceOutcome& outcome) {
  try {
    history.Record(postId, outcome);
  } catch (const std::exception& e) {
    std::cerr << history.Path() << ": " << e.what() << '\n';
  }
}

}  // namespace

SendingPlan PlanSending(const PostHistory* history, const Network& network,
                        const NetworkAccount& account, std::string_view url, std::int64_t now) {
  SendingPlan plan;
  const auto latest = Latest(history, network, account, url);
  if (network.OnLostAnswer() == LostAnswer::kUncertain) {
    plan.key.key = network.NewKey();
    plan.interrupted = latest && latest->state == OutcomeState::kSending;
    plan.askFirst = plan.interrupted || (latest && latest->state == OutcomeState::kUncertain);
    return plan;
  }
  if (latest && latest->state == OutcomeState::kSending && network.IsItsKey(latest->recordKey)) {
    plan.key = {latest->recordKey, true, false, latest->time};
    if (const auto kept = network.KeyKeptSeconds()) {
      // A time ahead of `now` (a clock set back) cannot say the key is young.
      const std::int64_t age = now - latest->time;
      plan.key.stale = age > *kept || age < 0;
    }
    return plan;
  }
  plan.key.key = network.NewKey();
  return plan;
}

std::optional<std::int64_t> WriteDownSendingTo(PostHistory* history, const Network& network,
                                               const NetworkAccount& account,
                                               const PostTexts& texts, const KeptKey& key,
                                               std::int64_t now) {
  if (!history) return 0;
  // Where the server keeps a key for a while, that while runs from the
  // key's first sending, not from the latest try.
  const std::int64_t time = key.reused && network.KeyKeptSeconds() ? key.sentAt : now;
  return WriteDownSending(*history, texts,
                          {std::string(network.Id()), OutcomeState::kSending, "", time, key.key, "",
                           network.HistoryAccount(account)});
}

SendResult SendPost(HttpExchanger& http, SecretStore* secrets, const Network& network,
                    const NetworkAccount& account, const NetworkPost& post, const KeptKey& key) {
  SendResult result;
  result.lookedUp = key.stale;
  try {
    if (!secrets) throw NetworkError(NetworkFailure::kAuthentication, false, "no keyring");
    if (key.stale) {
      result.published = network.LookUp(http, *secrets, account, post,
                                        std::chrono::system_clock::from_time_t(key.sentAt));
      if (result.published) {
        result.published->found = true;
        if (result.published->recordKey.empty()) result.published->recordKey = key.key;
      } else {
        result.notThere = true;
      }
      return result;
    }
    result.published = network.Publish(http, *secrets, account, post, key.key, key.reused);
    if (result.published->recordKey.empty()) result.published->recordKey = key.key;
  } catch (const NetworkError& e) {
    result.error = e;
  } catch (const std::exception& e) {
    result.error =
        NetworkError(NetworkFailure::kCommunication, true, e.what(), std::current_exception());
  }
  return result;
}

OutcomeState RecordSent(PostHistory* history, const Network& network, const NetworkAccount& account,
                        std::int64_t postId, const KeptKey& key, const SendResult& result,
                        std::string_view reason, std::int64_t now) {
  ServiceOutcome outcome{
      std::string(network.Id()),      OutcomeState::kSending, "", now, key.key, "",
      network.HistoryAccount(account)};
  if (result.published) {
    outcome.state = OutcomeState::kPosted;
    outcome.recordKey = result.published->recordKey;
    outcome.link = result.published->link;
  } else if (result.lookedUp || !result.error) {
    // Nothing was sent: the outcome stays under the key it was written with.
    return OutcomeState::kSending;
  } else if (!result.error->MayBeMade()) {
    outcome.state = OutcomeState::kFailed;
    outcome.reason = std::string(reason);
  } else if (network.OnLostAnswer() == LostAnswer::kUncertain) {
    outcome.state = OutcomeState::kUncertain;
    outcome.reason = std::string(reason);
  } else {
    return OutcomeState::kSending;
  }
  if (history) Record(*history, postId, outcome);
  return outcome.state;
}

PublishOutcome PublishThrough(PostHistory* history, const Network& network, HttpExchanger& http,
                              SecretStore* secrets, const NetworkAccount& account,
                              const NetworkPost& post, std::int64_t now, bool userSaysNotThere) {
  PublishOutcome outcome;
  const SendingPlan plan = PlanSending(history, network, account, post.texts.url, now);
  outcome.key = plan.key;
  if (plan.askFirst && !userSaysNotThere) {
    outcome.asked = true;
    outcome.state = plan.interrupted ? OutcomeState::kSending : OutcomeState::kUncertain;
    return outcome;
  }
  for (;;) {
    const auto postId = WriteDownSendingTo(history, network, account, post.texts, outcome.key, now);
    if (!postId) {
      outcome.written = false;
      return outcome;
    }
    outcome.result = SendPost(http, secrets, network, account, post, outcome.key);
    const std::string reason = outcome.result.error ? outcome.result.error->what() : "";
    outcome.state =
        RecordSent(history, network, account, *postId, outcome.key, outcome.result, reason, now);
    if (!outcome.result.notThere) return outcome;
    outcome.key = {network.NewKey(), false, false, now};
  }
}

}  // namespace quillbay
