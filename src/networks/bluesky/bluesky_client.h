#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "networks/bluesky/bluesky_post.h"
#include "networks/bluesky/pds_answers.h"
#include "publishing/http_exchange.h"
#include "publishing/server_address.h"

// The XRPC calls of a Bluesky PDS that posting needs. Blocking: the caller
// runs them on a worker thread.
namespace quillbay {

inline constexpr const char* kDefaultBlueskyServer = "https://bsky.social";
inline constexpr const char* kPostCollection = "app.bsky.feed.post";
inline constexpr HttpExchangeLimits kCallLimits{std::chrono::seconds(5), std::chrono::seconds(20),
                                                1024 * 1024};
// An upload carries up to a megabyte.
inline constexpr HttpExchangeLimits kUploadLimits{std::chrono::seconds(5), std::chrono::seconds(60),
                                                  1024 * 1024};

// What went wrong, in the terms a notice needs.
enum class BlueskyErrorKind {
  kWrongPassword,    // the handle or app password is not accepted
  kPasswordRevoked,  // the kept app password no longer works
  kNotConnected,     // no account is kept in the keyring
  kTooLong,          // the text is over the limits
  kSessionEnded,     // the tokens no longer work (expired or revoked)
  kRejected,         // the server refused the request itself (400)
  kRateLimited,      // 429; `retryAt` when the server said
  kServerFailed,     // 5xx
  kNetwork,          // no connection, a time-out, a reset: the answer is lost
  kBadAnswer,        // not JSON or not the lexicon's shape
};
using BlueskyError = ApiError<BlueskyErrorKind>;

// "https://bsky.app/profile/<handle>/post/<rkey>".
std::string PublishedPostLink(std::string_view handle, std::string_view recordKey);

class BlueskyClient {
 public:
  BlueskyClient(HttpExchanger& http, std::string server);

  PdsSession CreateSession(std::string_view identifier, std::string_view appPassword);
  PdsSession RefreshSession(std::string_view refreshJwt);
  // Makes the record under the given key; the answer's record reference.
  PdsRecordRef CreateRecord(const PdsSession& session, std::string_view recordKey,
                            std::string_view recordJson);
  // The record under the key, or nullopt when the repository has none.
  std::optional<PdsRecordRef> GetRecord(std::string_view did, std::string_view collection,
                                        std::string_view recordKey);
  BlobReference UploadBlob(const PdsSession& session, const std::string& bytes,
                           std::string_view mimeType);

 private:
  HttpReply Call(const HttpExchange& request, const HttpExchangeLimits& limits = kCallLimits);
  std::string Url(std::string_view method) const;

  HttpExchanger& http_;
  std::string server_;
};

}  // namespace quillbay
