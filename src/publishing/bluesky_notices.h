#pragma once
#include <string>
#include <string_view>

#include "publishing/bluesky_client.h"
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
// A keyring that could not be used: the Bluesky account was not kept.
std::string KeyringNotice(const SecretStoreUnavailable& error);

}  // namespace quillbay
