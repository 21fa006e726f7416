#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networks/mastodon/mastodon_answers.h"
#include "networks/mastodon/mastodon_lookup.h"
#include "networks/mastodon/mastodon_scheduled.h"
#include "networks/mastodon/mastodon_status.h"
#include "publishing/http_exchange.h"

// The calls of a Mastodon server that connecting and posting need.
// Blocking: the caller runs them on a worker thread.
namespace quillbay {

inline constexpr const char* kMastodonServiceId = "mastodon";
inline constexpr const char* kMastodonClientName = "Quillbay";
// read:statuses: a post whose key the server no longer keeps is looked for
// among the account's statuses, the followers-only ones too.
inline constexpr const char* kMastodonScopes =
    "write:statuses write:media read:accounts read:statuses";
// Where the server sends the browser back after the user's answer: an
// address of the program's own scheme, which the view catches and never
// loads.
inline constexpr const char* kMastodonRedirect = "ru.quillbay.quillbay:/mastodon-sign-in";
inline constexpr HttpExchangeLimits kMastodonLimits{std::chrono::seconds(5),
                                                    std::chrono::seconds(20), 1024 * 1024};
// Statuses asked for in one page of an account's list: the most Mastodon
// gives.
inline constexpr int kMastodonStatusesPage = 40;

enum class MastodonErrorKind {
  kBadServer,      // the server's address is not usable
  kNotConnected,   // no token is kept for the account
  kSignInRefused,  // the user or the server refused the sign-in, or its state was wrong
  kSignInNeeded,   // 401: the token no longer works (revoked)
  kTooLong,        // the status is over the server's limit
  kRejected,       // 422 and other refusals: the server's `error` text
  kRateLimited,    // 429; `retryAt` from X-RateLimit-Reset
  kServerFailed,   // 5xx
  kNetwork,        // no connection, a time-out, a reset: the answer is lost
  kBadAnswer,      // not JSON, or not the shape the API gives
};
using MastodonError = ApiError<MastodonErrorKind>;

// The server as typed in "сервисы" or the accounts dialog: a host with an
// optional port ("mastodon.social", "example.org:8443"), or an address of
// one. https; plain http only for a loopback address. Returns the base
// address without a closing "/", or nullopt.
std::optional<std::string> CheckedMastodonServer(std::string_view typed);

// "2026-12-18T13:25:00.019685Z" and the like (ISO 8601, UTC or an offset).
std::optional<std::chrono::system_clock::time_point> ReadIsoTime(std::string_view text);

struct MastodonPostRequest {
  std::string text;
  MastodonVisibility visibility = MastodonVisibility::kPublic;
  std::string idempotencyKey;
  std::vector<std::string> mediaIds = {};  // processed attachments, in order
  std::string inReplyToId = {};            // the status this one answers, in a thread
};

// An attachment uploaded with POST /api/v2/media.
struct MastodonMedia {
  std::string id;
  bool processed = false;  // its url is there: a status may name it
};

// What the server takes with a status (configuration.media_attachments and
// statuses.max_media_attachments of /api/v2/instance).
struct MastodonMediaLimits {
  std::size_t maxAttachments = 4;
  std::size_t imageBytes = 16 * 1024 * 1024;
  long long imageMatrix = 33177600;  // width × height
  std::size_t descriptionLimit = 1500;
};

// /api/v2/instance's figures for pictures; what it leaves out is the
// defaults above. nullopt for a figure out of all reason.
std::optional<MastodonMediaLimits> ReadMastodonMediaLimits(std::string_view body);
// An attachment as POST /api/v2/media and GET /api/v1/media/:id give it:
// processed once its url is there and the status is 200 (202 and 206 say
// the server is still at it).
std::optional<MastodonMedia> ReadMastodonMedia(std::string_view body, long status);

class MastodonClient {
 public:
  MastodonClient(HttpExchanger& http, std::string server);

  MastodonApp RegisterApp();
  std::string ExchangeCode(const MastodonApp& app, std::string_view code,
                           std::string_view verifier);
  MastodonAccountInfo VerifyCredentials(std::string_view token);
  // POST /oauth/revoke: the token stops working on the server.
  void RevokeToken(const MastodonApp& app, std::string_view token);
  // With the account's token when there is one: a server that answers its
  // API only to signed-in accounts says then whether it still takes it.
  MastodonLimits InstanceLimits(std::string_view token = {});
  MastodonStatus PostStatus(std::string_view token, const MastodonPostRequest& request);
  // The same status with scheduled_at: the server keeps it and publishes it
  // at `at`. A time not far enough ahead is refused (422).
  MastodonScheduledStatus ScheduleStatus(std::string_view token, const MastodonPostRequest& request,
                                         MastodonTime at);
  // GET /api/v1/scheduled_statuses, every page of it.
  std::vector<MastodonScheduledStatus> ScheduledStatuses(std::string_view token);
  // PUT /api/v1/scheduled_statuses/:id with a new scheduled_at.
  MastodonScheduledStatus MoveScheduledStatus(std::string_view token, std::string_view id,
                                              MastodonTime at);
  // DELETE /api/v1/scheduled_statuses/:id.
  void CancelScheduledStatus(std::string_view token, std::string_view id);
  // GET /api/v1/accounts/:id/statuses: the account's latest statuses, newest
  // first, older than `maxId` when it is given.
  std::vector<MastodonListedStatus> AccountStatuses(std::string_view token,
                                                    std::string_view accountId,
                                                    std::string_view maxId);

  // The calls for pictures (mastodon_media.cpp).
  MastodonMediaLimits MediaLimits(std::string_view token);
  // POST /api/v2/media, multipart: the file, its description and a focus in
  // the middle. A 202 answer is an attachment still being processed.
  MastodonMedia UploadMedia(std::string_view token, const std::string& bytes,
                            std::string_view mimeType, std::string_view description);
  // GET /api/v1/media/:id: 206 while it is still being processed.
  MastodonMedia MediaState(std::string_view token, std::string_view id);

  const std::string& server() const { return server_; }

 private:
  HttpReply Call(const HttpExchange& request, const HttpExchangeLimits& limits = kMastodonLimits);

  HttpExchanger& http_;
  std::string server_;
};

}  // namespace quillbay
