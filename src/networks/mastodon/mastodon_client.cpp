#include "networks/mastodon/mastodon_client.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "publishing/server_address.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = MastodonError::Kind;

std::string Reason(const HttpReply& reply) {
  const auto error = ReadMastodonError(reply.body);
  return error ? *error : StatusReason(reply);
}

MastodonError Refusal(const HttpReply& reply) {
  if (reply.status == 401) return {Kind::kSignInNeeded, Reason(reply)};
  if (reply.status == 429) {
    const auto reset = reply.headers.find("x-ratelimit-reset");
    return {Kind::kRateLimited, Reason(reply),
            reset == reply.headers.end() ? std::nullopt : ReadIsoTime(reset->second)};
  }
  if (reply.status >= 500) return {Kind::kServerFailed, Reason(reply)};
  if (!ReadMastodonError(reply.body)) return {Kind::kBadAnswer, StatusReason(reply)};
  return {Kind::kRejected, Reason(reply)};
}

std::string Form(std::initializer_list<std::pair<const char*, std::string_view>> fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += PercentEncodeQueryValue(value);
  }
  return body;
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::string> CheckedMastodonServer(std::string_view typed) {
  std::string text(typed);
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  if (text.find("://") == std::string::npos) text = "https://" + text;
  return CheckedServer(text);
}

std::optional<std::chrono::system_clock::time_point> ReadIsoTime(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)
  if (text.size() < 20 || text.size() > 40 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = Digits(text, 0, 4) - 1900;
  tm.tm_mon = Digits(text, 5, 2) - 1;
  tm.tm_mday = Digits(text, 8, 2);
  tm.tm_hour = Digits(text, 11, 2);
  tm.tm_min = Digits(text, 14, 2);
  tm.tm_sec = Digits(text, 17, 2);
  // The clock's nanoseconds reach to 2262: a later year is no reset time.
  if (tm.tm_year < 70 || tm.tm_year > 2200 - 1900 || tm.tm_mon < 0 || tm.tm_mon > 11 ||
      tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 ||
      tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (text[at] == '.') {
    ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start) return std::nullopt;
  }
  long offset = 0;
  const std::string_view zone = text.substr(at);
  if (zone == "Z" || zone == "z") {
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const int hours = Digits(zone, 1, 2);
    const int minutes = Digits(zone, 4, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    offset = (hours * 60L + minutes) * 60L * (zone[0] == '+' ? 1 : -1);
  } else {
    return std::nullopt;
  }
  const std::time_t utc = timegm(&tm) - offset;
  return std::chrono::system_clock::from_time_t(utc);
}

MastodonClient::MastodonClient(HttpExchanger& http, std::string server)
    : http_(http), server_(std::move(server)) {}

HttpReply MastodonClient::Call(const HttpExchange& request, const HttpExchangeLimits& limits) {
  return CallApi(http_, request, limits, Kind::kNetwork, Refusal);
}

MastodonApp MastodonClient::RegisterApp() {
  HttpExchange request;
  request.method = "POST";
  request.url = server_ + "/api/v1/apps";
  request.headers = {"Content-Type: application/json", "Accept: application/json"};
  request.body = json{{"client_name", kMastodonClientName},
                      {"redirect_uris", kMastodonRedirect},
                      {"scopes", kMastodonScopes}}
                     .dump();
  return UsableAnswer<Kind>(ReadMastodonApp(Call(request).body), "application");
}

std::string MastodonClient::ExchangeCode(const MastodonApp& app, std::string_view code,
                                         std::string_view verifier) {
  HttpExchange request;
  request.method = "POST";
  request.url = server_ + "/oauth/token";
  request.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
  request.body = Form({{"grant_type", "authorization_code"},
                       {"code", code},
                       {"client_id", app.clientId},
                       {"client_secret", app.clientSecret},
                       {"redirect_uri", kMastodonRedirect},
                       {"code_verifier", verifier},
                       {"scope", kMastodonScopes}});
  try {
    return UsableAnswer<Kind>(ReadMastodonToken(Call(request).body), "token");
  } catch (const MastodonError& e) {
    // A refused exchange (a wrong code or verifier) is a refused sign-in.
    if (e.kind() == Kind::kRejected || e.kind() == Kind::kSignInNeeded)
      throw MastodonError(Kind::kSignInRefused, e.what());
    throw;
  }
}

MastodonAccountInfo MastodonClient::VerifyCredentials(std::string_view token) {
  HttpExchange request;
  request.url = server_ + "/api/v1/accounts/verify_credentials";
  request.headers = {"Authorization: Bearer " + std::string(token), "Accept: application/json"};
  return UsableAnswer<Kind>(ReadMastodonAccount(Call(request).body), "account");
}

void MastodonClient::RevokeToken(const MastodonApp& app, std::string_view token) {
  HttpExchange request;
  request.method = "POST";
  request.url = server_ + "/oauth/revoke";
  request.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
  request.body =
      Form({{"client_id", app.clientId}, {"client_secret", app.clientSecret}, {"token", token}});
  // The answer is an empty object; only its status says anything.
  Call(request);
}

MastodonLimits MastodonClient::InstanceLimits(std::string_view token) {
  HttpExchange request;
  request.url = server_ + "/api/v2/instance";
  request.headers = {"Accept: application/json"};
  if (!token.empty()) request.headers.push_back("Authorization: Bearer " + std::string(token));
  return UsableAnswer<Kind>(ReadMastodonLimits(Call(request).body), "instance");
}

namespace {

HttpExchange StatusRequest(const std::string& server, std::string_view token,
                           const MastodonPostRequest& post, std::optional<MastodonTime> at) {
  HttpExchange request;
  request.method = "POST";
  request.url = server + "/api/v1/statuses";
  request.headers = {"Authorization: Bearer " + std::string(token),
                     "Content-Type: application/json", "Accept: application/json",
                     "Idempotency-Key: " + post.idempotencyKey};
  json body{{"status", post.text},
            {"visibility", std::string(VisibilityName(post.visibility))},
            {"language", "ru"}};
  if (!post.mediaIds.empty()) body["media_ids"] = post.mediaIds;
  if (!post.inReplyToId.empty()) body["in_reply_to_id"] = post.inReplyToId;
  if (at) body["scheduled_at"] = MastodonIsoTime(*at);
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return request;
}

}  // namespace

MastodonStatus MastodonClient::PostStatus(std::string_view token, const MastodonPostRequest& post) {
  return UsableAnswer<Kind>(
      ReadMastodonStatus(Call(StatusRequest(server_, token, post, std::nullopt)).body), "status");
}

MastodonScheduledStatus MastodonClient::ScheduleStatus(std::string_view token,
                                                       const MastodonPostRequest& post,
                                                       MastodonTime at) {
  return UsableAnswer<Kind>(
      ReadMastodonScheduledStatus(Call(StatusRequest(server_, token, post, at)).body),
      "scheduled status");
}

std::vector<MastodonScheduledStatus> MastodonClient::ScheduledStatuses(std::string_view token) {
  // A server keeps at most 300 of an account's: eight pages of 40.
  constexpr int kPages = 8;
  std::vector<MastodonScheduledStatus> all;
  std::string maxId;
  for (int page = 0; page < kPages; ++page) {
    HttpExchange request;
    request.url =
        server_ + "/api/v1/scheduled_statuses?limit=" + std::to_string(kMastodonStatusesPage);
    if (!maxId.empty()) request.url += "&max_id=" + PercentEncodeQueryValue(maxId);
    request.headers = {"Authorization: Bearer " + std::string(token), "Accept: application/json"};
    auto listed =
        UsableAnswer<Kind>(ReadMastodonScheduledStatuses(Call(request).body), "scheduled statuses");
    const bool last = listed.size() < static_cast<std::size_t>(kMastodonStatusesPage);
    if (!listed.empty()) maxId = listed.back().id;
    all.insert(all.end(), std::make_move_iterator(listed.begin()),
               std::make_move_iterator(listed.end()));
    if (last) break;
  }
  return all;
}

MastodonScheduledStatus MastodonClient::MoveScheduledStatus(std::string_view token,
                                                            std::string_view id, MastodonTime at) {
  HttpExchange request;
  request.method = "PUT";
  request.url = server_ + "/api/v1/scheduled_statuses/" + PercentEncodeQueryValue(id);
  request.headers = {"Authorization: Bearer " + std::string(token),
                     "Content-Type: application/json", "Accept: application/json"};
  request.body = json{{"scheduled_at", MastodonIsoTime(at)}}.dump();
  return UsableAnswer<Kind>(ReadMastodonScheduledStatus(Call(request).body), "scheduled status");
}

void MastodonClient::CancelScheduledStatus(std::string_view token, std::string_view id) {
  HttpExchange request;
  request.method = "DELETE";
  request.url = server_ + "/api/v1/scheduled_statuses/" + PercentEncodeQueryValue(id);
  request.headers = {"Authorization: Bearer " + std::string(token), "Accept: application/json"};
  // The answer is an empty object; only its status says anything.
  Call(request);
}

std::vector<MastodonListedStatus> MastodonClient::AccountStatuses(std::string_view token,
                                                                  std::string_view accountId,
                                                                  std::string_view maxId) {
  HttpExchange request;
  request.url = server_ + "/api/v1/accounts/" + PercentEncodeQueryValue(accountId) +
                "/statuses?limit=" + std::to_string(kMastodonStatusesPage) +
                "&exclude_reblogs=true";
  if (!maxId.empty()) request.url += "&max_id=" + PercentEncodeQueryValue(maxId);
  request.headers = {"Authorization: Bearer " + std::string(token), "Accept: application/json"};
  // 403: a token of a sign-in made before the program asked to read the
  // account's statuses; a new sign-in gives one that may.
  const HttpReply reply =
      CallApi(http_, request, kMastodonLimits, Kind::kNetwork, [](const HttpReply& refused) {
        if (refused.status == 403) return MastodonError(Kind::kSignInNeeded, Reason(refused));
        return Refusal(refused);
      });
  return UsableAnswer<Kind>(ReadMastodonStatusList(reply.body), "statuses");
}

}  // namespace quillbay
