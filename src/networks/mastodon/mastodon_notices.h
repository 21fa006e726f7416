#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_client.h"
#include "publishing/post_history.h"

// What the window needs to decide and say around a Mastodon post: the
// Idempotency-Key to send under, whether a failure leaves the post under
// way, and one notice per failure naming Mastodon and what to do.
namespace quillbay {

// Mastodon keeps an Idempotency-Key for up to an hour; a kept key older
// than this, with a margin for the clocks, no longer guards the post.
inline constexpr std::int64_t kMastodonKeyKeptSeconds = 55 * 60;

// The key the next post of the address to the account goes under: the one
// kept by a post of it left "sending" (its answer lost, the program ended),
// which the server answers with the status it made then; otherwise a new
// key. A kept key past kMastodonKeyKeptSeconds at `now` is `stale`: the
// post is looked for among the account's statuses first, and sent, if it
// is not there, under a new key.
struct IdempotentPostKey {
  std::string key;
  bool reused = false;
  bool stale = false;
  std::int64_t sentAt = 0;  // when the kept key was first sent
};
IdempotentPostKey MastodonKeyForPost(const PostHistory& history, std::string_view url,
                                     std::string_view account, std::int64_t now);

// After these failures the status may have been made: the outcome stays
// "sending" with its key, so that the next try asks under the same key.
bool MastodonPostMayBeMade(const MastodonError& error);

std::string MastodonNotice(const MastodonError& error);

// The step of a sign-in that failed: the program's registration on the
// server, or getting the account's access once the user allowed it.
enum class MastodonSignInStep { kRegistering, kFinishing };

// What a failed sign-in tells: which step failed, the server's own words
// when it gave any, and that signing in again is safe (nothing is posted on
// the way, and a new sign-in starts afresh).
std::string MastodonSignInNotice(const MastodonError& error, MastodonSignInStep step);

// What "выйти" tells once the server was asked to revoke the token of the
// account `name`, which is gone from this computer either way.
std::string MastodonSignOutNotice(std::string_view name, const MastodonRevocation& revocation);

// The notice when the look-up of a post under a stale key failed: nothing
// was sent.
std::string MastodonLookUpNotice(const MastodonError& error);

// The look-up failed for the account's sign-in: it must be made again.
bool MastodonLookUpNeedsSignIn(const MastodonError& error);

}  // namespace quillbay
