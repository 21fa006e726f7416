#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publishing/network.h"
#include "publishing/post_history.h"

// Posts scheduled for a time on a network that keeps no schedule of its own
// (or one the window keeps for it), in the history's file. The window and the headless
// sender open the same file; a post goes out only from the one that claimed
// it, and the claim writes down its "sending" outcome under the key made when
// it was scheduled, so that a sender that dies after the claim leaves what
// the shared flow resumes with its look-up, never a second post.
namespace quillbay {

// What is done with a post whose time passed while nothing could send it.
enum class LateSending {
  kAsk,         // "спросить": listed for the user
  kSendAnyway,  // "отправить при первой возможности"
};

enum class ScheduledState {
  kScheduled,  // waits for its time
  kSending,    // claimed: a sender has it, under its key
  kPosted,
  kFailed,
  kUncertain,  // its answer was lost on a network that cannot look up
  kCancelled,
};

std::string_view ScheduledStateName(ScheduledState state);

// How late a post that asks may still go by itself: a short sleep of the
// computer, not a day switched off.
inline constexpr std::chrono::minutes kLateAllowance{30};

struct ScheduledPost {
  std::int64_t id = 0;
  PostTexts texts;
  // The user's own text for a network, by its service id; none: the post's.
  std::map<std::string, std::string> edits;
  std::string service;
  NetworkAccount account;
  std::string historyAccount;  // the account as the history's outcomes name it
  std::int64_t due = 0;        // seconds since 1970, UTC
  LateSending late = LateSending::kAsk;
  std::string key;  // the network's key, made when it was scheduled
  ScheduledState state = ScheduledState::kScheduled;
  std::int64_t claimedAt = 0;
  std::string reason;  // why it failed
  std::string note;    // why it did not go at its time (the keyring locked)
};

// Whether a post may go by itself at `now`: due, and not later than its
// allowance unless the user allowed any lateness.
bool GoesByItself(const ScheduledPost& post, std::int64_t now);

class ScheduledPosts {
 public:
  explicit ScheduledPosts(PostHistory& history) : history_(history) {}

  // Keeps a post for `network` at `due`, its key made now; its id. Throws
  // HistoryError.
  std::int64_t Schedule(const Network& network, const NetworkAccount& account,
                        const PostTexts& texts, const std::map<std::string, std::string>& edits,
                        std::int64_t due, LateSending late, std::int64_t now);

  std::optional<ScheduledPost> Get(std::int64_t id) const;
  // Those still waiting or being sent, the earliest first.
  std::vector<ScheduledPost> Pending() const;
  // The earliest time a waiting post is due after `after`; nullopt when
  // none waits that long.
  std::optional<std::int64_t> NextDue(std::int64_t after) const;

  // The claim: in one transaction that keeps every other writer out, moves
  // the post from "scheduled" to "sending" and writes down its "sending"
  // outcome under its key. The post when this caller won it; nullopt when it
  // was not waiting, is not due at `now`, or is late beyond its allowance
  // and asks. Throws HistoryError (SQLITE_BUSY: another program held the
  // file past the wait).
  std::optional<ScheduledPost> Claim(std::int64_t id, std::int64_t now);
  // The user's "send now": the claim at once, due or not.
  std::optional<ScheduledPost> SendNow(std::int64_t id, std::int64_t now);
  // A post left "sending" longer than `lease` ago (its sender ended before
  // the answer), claimed again the same way; the caller resumes it through
  // PlanSending, which asks the server under the kept key.
  std::optional<ScheduledPost> ClaimInterrupted(std::int64_t id, std::int64_t now,
                                                std::int64_t lease);

  // Only a waiting post can be cancelled or given a new time; false when it
  // was not waiting (a sender has it already).
  bool Cancel(std::int64_t id);
  bool Reschedule(std::int64_t id, std::int64_t due);
  // A claimed post that nothing was sent for (the keyring locked in the
  // meantime) waits again, with why.
  void Unclaim(std::int64_t id, std::string_view note);
  // What came of a claimed post.
  void Finish(std::int64_t id, ScheduledState state, std::string_view reason);
  // Why a waiting post did not go at its time, for the window's next start;
  // "" clears it.
  void SetNote(std::int64_t id, std::string_view note);

  // For tests of the claim: runs inside its transaction once it holds the
  // file, before the post is read.
  void SetInsideClaim(std::function<void()> inside) { insideClaim_ = std::move(inside); }

 private:
  enum class ClaimKind { kDue, kAtOnce, kInterrupted };
  std::optional<ScheduledPost> ClaimAs(ClaimKind kind, std::int64_t id, std::int64_t now,
                                       std::int64_t lease);
  PostHistory& history_;
  std::function<void()> insideClaim_;
};

}  // namespace quillbay
