#pragma once
#include <string>
#include <string_view>

#include "networks/bluesky/bluesky_client.h"
#include "publishing/post_history.h"
#include "publishing/secret_store.h"

// What the window needs to decide and say around a Bluesky post, kept out of
// the window so that it can be tested: the record key to send under, and one
// notice per failure naming Bluesky and what to do.
namespace quillbay {

// The key the next post of the address goes under: the one kept by a post
// whose outcome was left "sending" (its answer lost, the program ended),
// with the repository to be asked first; otherwise a new key.
struct PostKey {
  std::string recordKey;
  bool mayExist = false;
};
PostKey KeyForPost(const PostHistory& history, std::string_view url, std::string_view service);

// The notice for a failed post or connection, in the program's language.
// A rate limit names the local time to try again at.
std::string BlueskyNotice(const BlueskyError& error);
// The same for the accounts page after a failed connection: a wrong handle
// or app password is to be checked in its own fields, not in the window the
// user is already in.
std::string BlueskyConnectNotice(const BlueskyError& error);

// What the preview says while a post goes, and once it is published.
// `resumed`: the post goes under the key a previous attempt left "sending"
// (the program ended before the answer came), so the repository is asked
// first; `found`: the post was found under its key and not sent again.
std::string BlueskySendingNotice(bool resumed);
std::string BlueskyPublishedNotice(std::string_view link, bool found, bool resumed, bool thumbnail);
// A keyring that could not be used: the Bluesky account was not kept.
std::string KeyringNotice(const SecretStoreUnavailable& error);

}  // namespace quillbay
