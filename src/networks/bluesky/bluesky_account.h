#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networks/bluesky/bluesky_client.h"
#include "networks/bluesky/bluesky_post.h"
#include "networks/bluesky/bluesky_thread.h"
#include "publishing/secret_store.h"

// A connected Bluesky account: the handle and server in the settings, the
// app password and the session tokens in the keyring (one item, service
// "bluesky", account "<handle> <server>"). Every call blocks: run it on a
// worker thread.
namespace quillbay {

inline constexpr const char* kBlueskyServiceId = "bluesky";

struct BlueskyAccount {
  std::string server;  // as CheckedServer gives it
  std::string handle;
  std::string did;
};

// The keyring's account attribute for an account.
std::string KeyringAccountName(std::string_view server, std::string_view handle);

// Logs in once with the app password and keeps it and the session in the
// keyring. Throws BlueskyError (wrong password, network…) or
// SecretStoreUnavailable; in both cases nothing is kept.
BlueskyAccount ConnectBlueskyAccount(HttpExchanger& http, SecretStore& secrets,
                                     std::string_view server, std::string_view handle,
                                     std::string_view appPassword);

// Removes the account's secret from the keyring.
void DisconnectBlueskyAccount(SecretStore& secrets, std::string_view server,
                              std::string_view handle);

struct PublishRequest {
  std::string server;
  std::string handle;
  BlueskyPost post;
  std::string recordKey;  // made and kept in the history before this call
  // A request with this key may have reached the server before (a lost
  // answer, a restart): the repository is asked first.
  bool mayExist = false;
  bool withThumbnail = true;
};

struct PublishResult {
  std::string uri;
  std::string link;         // the published post on bsky.app
  bool hadAlready = false;  // found under the key, not sent again
  bool thumbnail = false;
};

// Publishes the post under its record key: a session from the keyring
// (refreshed, or a new login with the kept app password when it ended), the
// link card's picture uploaded when one can be had, the record made. An
// answer lost on the way is looked up before anything is sent again, so the
// repository never holds the post twice. Throws BlueskyError (a kept app
// password that no longer works is kPasswordRevoked) or
// SecretStoreUnavailable.
PublishResult PublishToBluesky(HttpExchanger& http, SecretStore& secrets,
                               const PublishRequest& request,
                               std::chrono::system_clock::time_point now);

// A post with pictures, or a thread: every post under its own record key,
// each made and kept in the history before this call. The first post
// carries the pictures (or the card, when there are none); each next one is
// a reply to the first and to the one before it.
struct BlueskyThreadRequest {
  std::string server;
  std::string handle;
  std::vector<BlueskyPost> parts;
  std::vector<std::string> recordKeys;  // one per part
  std::vector<DescribedPicture> pictures;
  // Requests under these keys may have reached the server before: each post
  // is looked for first, up to the first one missing, which is where the
  // thread goes on.
  bool mayExist = false;
  bool withThumbnail = true;  // the card's picture, when there are no pictures
};

struct BlueskyThreadResult {
  std::vector<PdsRecordRef> records;  // one per part, in order
  std::string link;                   // the first post on bsky.app
  std::size_t found = 0;              // posts found under their keys, not sent again
};

// Throws as PublishToBluesky does; a post that fails leaves the ones before
// it made, for the next try to find.
BlueskyThreadResult PublishBlueskyThread(HttpExchanger& http, SecretStore& secrets,
                                         const BlueskyThreadRequest& request,
                                         std::chrono::system_clock::time_point now);

}  // namespace quillbay
