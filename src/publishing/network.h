#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_error.h"
#include "publishing/http_exchange.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"
#include "services/share_address.h"

// A network the program posts to through its API, as everything outside the
// network's own files sees it: what a post of the four texts becomes there,
// how one post goes out under a key kept before the request, and what an
// answer lost on the way means there. Every call that talks to the network
// blocks: run it on a worker thread.
namespace quillbay {

// What went wrong, in the terms every network shares. A network's own error
// says more; it travels along in NetworkError::Own for the network's notice.
enum class NetworkFailure {
  kAuthentication,  // the kept secret is refused, or none is kept: sign in again
  kCommunication,   // no answer, a time-out, a reset: the post may be out
  kServer,          // the server failed (5xx) or answered what cannot be read
  kRateLimited,     // the server asks to wait; RetryAt when it said until when
  kRejected,        // the server refused the post itself: it surely was not made
  kTooLong,         // over the network's limit
  kKeyring,         // the desktop's keyring could not be used
};

class NetworkError : public AppError {
 public:
  NetworkError(NetworkFailure kind, bool mayBeMade, const std::string& detail,
               std::exception_ptr own = nullptr,
               std::optional<std::chrono::system_clock::time_point> retryAt = std::nullopt)
      : AppError(detail),
        kind_(kind),
        mayBeMade_(mayBeMade),
        own_(std::move(own)),
        retryAt_(retryAt) {}
  NetworkFailure kind() const { return kind_; }
  // The request may have reached the server and made the post: it must not
  // be sent again as a new one.
  bool MayBeMade() const { return mayBeMade_; }
  // The error the network itself threw (its own ApiError, or the keyring's
  // SecretStoreUnavailable), for the network's own notice.
  std::exception_ptr Own() const { return own_; }
  std::optional<std::chrono::system_clock::time_point> RetryAt() const { return retryAt_; }

 private:
  NetworkFailure kind_;
  bool mayBeMade_;
  std::exception_ptr own_;
  std::optional<std::chrono::system_clock::time_point> retryAt_;
};

// What a network does when the answer to a post was lost.
enum class LostAnswer {
  kLookedUp,           // the server is asked for the post before anything is sent again
  kSentAgainUnderKey,  // sent again under the same key, which the server answers as the first time
  kUncertain,          // nothing can tell: only the user, who looks, can say it is not there
};

// The account (or channel) a post goes to, as the settings keep it.
struct NetworkAccount {
  std::string server;  // the API's address
  std::string name;    // the handle, "<user>@<host>" or the channel
  // For a network whose tokens are renewed by a sign-in service apart from
  // its API (VK ID): that service's address and the app the account signed
  // in through; empty elsewhere.
  std::string signInServer = {};
  std::string appId = {};
};

// What a network makes of a post beyond its text (a record's facets and
// card, a status's visibility, a message's markup); only the network that
// made it reads it.
struct OwnPost {
  virtual ~OwnPost() = default;
};

// A post of the four texts as it stands on a network.
struct NetworkPost {
  PostTexts texts;
  std::string text;         // exactly what goes out, with its markup where it has some
  std::size_t counted = 0;  // counted by the network's own rule
  std::size_t limit = 0;    // the network's limit for that count
  // What stops the post from going, each in the program's language; empty
  // when it can go.
  std::vector<std::string> problems;
  std::shared_ptr<const OwnPost> own;
  bool CanGo() const { return problems.empty(); }
};

// A post made (or found under its key).
struct PublishedPost {
  std::string link;
  std::string recordKey;  // what the history keeps of the made post
  bool found = false;     // found after a lost answer, not sent again
  bool thumbnail = false;
};

// The key a post goes under, made (or found in the history) and written
// down before the request.
struct KeptKey {
  std::string key;
  bool reused = false;      // kept by an earlier try whose answer never came
  bool stale = false;       // older than the server keeps keys for: look up first
  std::int64_t sentAt = 0;  // when the kept key was first sent
};

class Network {
 public:
  virtual ~Network() = default;
  // The catalogue's service id, which the history's rows carry.
  virtual std::string_view Id() const = 0;
  virtual std::string_view Name() const = 0;

  virtual NetworkPost MakePost(const CatalogueService& service, const PostTexts& texts) const = 0;
  // The post of `text`, which the user wrote for this network in place of
  // the template's, with the rest (a card, a link) made of the four texts as
  // MakePost makes it. The text is never shortened: one over the limit, or
  // empty, does not go, and its problems say so.
  virtual NetworkPost MakeEditedPost(const CatalogueService& service, const PostTexts& texts,
                                     std::string_view text) const = 0;
  // The post's text as the user reads and edits it: without the markup a
  // network sends.
  virtual std::string ShownText(const NetworkPost& post) const { return post.text; }

  virtual LostAnswer OnLostAnswer() const = 0;
  // A new key for a post; "" for a network that takes none.
  virtual std::string NewKey() const = 0;
  // Whether a key kept in the history is one this network makes.
  virtual bool IsItsKey(std::string_view key) const = 0;
  // How long the server keeps a key; nullopt: for good.
  virtual std::optional<std::int64_t> KeyKeptSeconds() const { return std::nullopt; }
  // The history's account of a post to `account` ("" where the history
  // never named it).
  virtual std::string HistoryAccount(const NetworkAccount& account) const { return account.name; }

  // Publishes the post under `key`; `mayExist`: a request under it may have
  // reached the server before, which is asked first where the network can.
  // Throws NetworkError.
  virtual PublishedPost Publish(HttpExchanger& http, SecretStore& secrets,
                                const NetworkAccount& account, const NetworkPost& post,
                                const std::string& key, bool mayExist) const = 0;
  // The post, looked for on the server after a key it no longer keeps, sent
  // at `since`; nullopt when it is not there. Throws NetworkError when the
  // look-up cannot be made. A network without a key's end never needs it.
  virtual std::optional<PublishedPost> LookUp(HttpExchanger&, SecretStore&, const NetworkAccount&,
                                              const NetworkPost&,
                                              std::chrono::system_clock::time_point) const {
    return std::nullopt;
  }
};

}  // namespace quillbay
