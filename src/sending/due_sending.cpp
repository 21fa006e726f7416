#include "sending/due_sending.h"

#include <algorithm>
#include <iostream>

#include "publishing/network_publishing.h"
#include "sending/due_clock.h"

namespace quillbay {
namespace {

const CatalogueService* ServiceOf(const std::vector<CatalogueService>& catalogue,
                                  std::string_view id) {
  for (const CatalogueService& service : catalogue)
    if (service.id == id) return &service;
  return nullptr;
}

void Say(const ScheduledPost& post, std::string_view what) {
  std::cerr << "scheduled post " << post.id << " (" << post.service << "): " << what << '\n';
}

SecretStoreUnavailable::Why KeyringWhy(const NetworkError& error) {
  try {
    if (error.Own()) std::rethrow_exception(error.Own());
  } catch (const SecretStoreUnavailable& e) {
    return e.why();
  } catch (...) {
  }
  return SecretStoreUnavailable::Why::kNoService;
}

enum class Came { kSent, kFailed, kAsked, kUnanswered, kWaiting };

Came Finished(ScheduledPosts& scheduled, const ScheduledPost& post, OutcomeState state,
              const SendResult& result) {
  const std::string reason = result.error ? result.error->what() : "";
  switch (state) {
    case OutcomeState::kPosted:
      scheduled.Finish(post.id, ScheduledState::kPosted, "");
      // The journal says how late it went after a sleep or a day off.
      if (post.claimedAt - post.due >= kOnTimeSeconds)
        scheduled.SetNote(post.id, LateNote(post.claimedAt - post.due));
      return Came::kSent;
    case OutcomeState::kFailed:
      // A keyring locked since the run began sent nothing: the post waits.
      if (result.error && result.error->kind() == NetworkFailure::kKeyring) {
        scheduled.Unclaim(post.id, KeyringWaitNote(KeyringWhy(*result.error)));
        return Came::kWaiting;
      }
      scheduled.Finish(post.id, ScheduledState::kFailed, reason);
      Say(post, "failed: " + reason);
      return Came::kFailed;
    case OutcomeState::kUncertain:
      scheduled.Finish(post.id, ScheduledState::kUncertain, reason);
      return Came::kAsked;
    default:
      Say(post, "no answer yet: " + reason);
      return Came::kUnanswered;
  }
}

Came SendClaimed(PostHistory& history, ScheduledPosts& scheduled, HttpExchanger& http,
                 SecretStore* secrets, const std::vector<CatalogueService>& catalogue,
                 const NetworkFinder& networkOf, const ScheduledPost& post, bool resumed,
                 std::int64_t now) {
  const Network* network = networkOf(post.service);
  const CatalogueService* service = ServiceOf(catalogue, post.service);
  if (!network || !service) {
    scheduled.Finish(post.id, ScheduledState::kFailed, "the network is not one the program knows");
    return Came::kFailed;
  }
  const NetworkPost made = network->MakePost(*service, post.texts);
  if (!made.CanGo()) {
    std::string problems;
    for (const std::string& problem : made.problems) problems += problem + " ";
    scheduled.Finish(post.id, ScheduledState::kFailed, problems);
    return Came::kFailed;
  }
  if (resumed) {
    // The shared flow asks the server under the kept key first, or leaves a
    // post that may be out on a network that cannot look to the user.
    const PublishOutcome outcome =
        PublishThrough(&history, *network, http, secrets, post.account, made, now);
    if (outcome.asked) return Came::kAsked;
    return Finished(scheduled, post, outcome.state, outcome.result);
  }
  // The claim wrote down "sending" under the key made when it was
  // scheduled: nothing under it has gone before.
  const KeptKey key{post.key, false, false, now};
  const auto postId = history.FindPost(post.texts);
  const SendResult result = SendPost(http, secrets, *network, post.account, made, key);
  const OutcomeState state = RecordSent(&history, *network, post.account, postId.value_or(0), key,
                                        result, result.error ? result.error->what() : "", now);
  return Finished(scheduled, post, state, result);
}

void Tally(DueRun& run, std::int64_t id, Came came) {
  switch (came) {
    case Came::kSent:
      run.sent.push_back(id);
      break;
    case Came::kFailed:
      run.failed.push_back(id);
      break;
    case Came::kAsked:
      run.asked.push_back(id);
      break;
    case Came::kUnanswered:
      run.unanswered.push_back(id);
      break;
    case Came::kWaiting:
      run.waiting.push_back(id);
      break;
  }
}

}  // namespace

DueRun SendNowPost(PostHistory& history, HttpExchanger& http, SecretStore* secrets,
                   const std::vector<CatalogueService>& catalogue, const NetworkFinder& networkOf,
                   std::int64_t id, std::int64_t now) {
  ScheduledPosts scheduled(history);
  DueRun run;
  const auto post = scheduled.SendNow(id, now);
  if (!post) return run;
  Tally(run, id,
        SendClaimed(history, scheduled, http, secrets, catalogue, networkOf, *post, false, now));
  return run;
}

std::optional<std::int64_t> NextSendingTime(const ScheduledPosts& scheduled, std::int64_t now) {
  std::optional<std::int64_t> next = scheduled.NextDue(now);
  for (const ScheduledPost& post : scheduled.Pending()) {
    if (post.state != ScheduledState::kSending) continue;
    const std::int64_t resumed = std::max(now, post.claimedAt + kClaimLeaseSeconds) + 1;
    if (!next || resumed < *next) next = resumed;
  }
  return next;
}

std::string KeyringWaitNote(SecretStoreUnavailable::Why reason) {
  const char* why = "нет службы хранения паролей рабочего стола (Secret Service)";
  if (reason == SecretStoreUnavailable::Why::kLocked)
    why = "связка ключей рабочего стола была заблокирована";
  else if (reason == SecretStoreUnavailable::Why::kNoAnswer)
    why = "связка ключей рабочего стола не отвечала";
  return std::string("Пост не ушёл в назначенное время: ") + why +
         ". Он ждёт: откройте программу с разблокированной связкой ключей, и он уйдёт.";
}

DueRun SendDuePosts(PostHistory& history, HttpExchanger& http, SecretStore* secrets,
                    const std::vector<CatalogueService>& catalogue, const NetworkFinder& networkOf,
                    std::int64_t now) {
  ScheduledPosts scheduled(history);
  DueRun run;
  std::vector<ScheduledPost> due;
  std::vector<ScheduledPost> interrupted;
  for (ScheduledPost& post : scheduled.Pending()) {
    const bool edited = post.edits.count(post.service) > 0;
    if (edited && post.due <= now) {
      // Only the window makes a post of the user's own text: it is not
      // claimed here, so that the window finds it waiting.
      if (post.note != kEditedTextNote) scheduled.SetNote(post.id, kEditedTextNote);
      run.asked.push_back(post.id);
    } else if (post.state == ScheduledState::kScheduled && post.due <= now) {
      if (GoesByItself(post, now))
        due.push_back(std::move(post));
      else
        run.asked.push_back(post.id);
    } else if (post.state == ScheduledState::kSending &&
               now - post.claimedAt > kClaimLeaseSeconds) {
      interrupted.push_back(std::move(post));
    }
  }
  if (due.empty() && interrupted.empty()) return run;
  // Nothing is claimed without a keyring to send with: a claimed post would
  // wait out the lease before the window could send it.
  try {
    if (!secrets)
      throw SecretStoreUnavailable(SecretStoreUnavailable::Why::kNoService, "no keyring");
    secrets->RequireUsable();
  } catch (const SecretStoreUnavailable& e) {
    run.keyringNote = KeyringWaitNote(e.why());
    std::cerr << "scheduled posts: nothing sent: " << e.what() << '\n';
    for (const ScheduledPost& post : due) {
      scheduled.SetNote(post.id, run.keyringNote);
      run.waiting.push_back(post.id);
    }
    return run;
  }
  for (const ScheduledPost& candidate : due) {
    std::optional<ScheduledPost> post;
    try {
      post = scheduled.Claim(candidate.id, now);
    } catch (const HistoryError& e) {
      Say(candidate, std::string("not claimed: ") + e.what());
    }
    if (post)
      Tally(
          run, post->id,
          SendClaimed(history, scheduled, http, secrets, catalogue, networkOf, *post, false, now));
  }
  for (const ScheduledPost& candidate : interrupted) {
    std::optional<ScheduledPost> post;
    try {
      post = scheduled.ClaimInterrupted(candidate.id, now, kClaimLeaseSeconds);
    } catch (const HistoryError& e) {
      Say(candidate, std::string("not taken up: ") + e.what());
    }
    if (post)
      Tally(run, post->id,
            SendClaimed(history, scheduled, http, secrets, catalogue, networkOf, *post, true, now));
  }
  return run;
}

}  // namespace quillbay
