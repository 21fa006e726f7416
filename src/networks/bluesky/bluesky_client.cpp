#include "networks/bluesky/bluesky_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = BlueskyError::Kind;

// The reason the server gave, or its status.
std::string ReasonOf(const HttpReply& reply) {
  const auto error = ReadError(reply.body);
  if (!error) return StatusReason(reply);
  return error->message.empty() ? error->error : error->error + ": " + error->message;
}

std::optional<std::chrono::system_clock::time_point> RetryAt(const HttpReply& reply) {
  const auto header = reply.headers.find("ratelimit-reset");
  if (header == reply.headers.end()) return std::nullopt;
  const std::string& text = header->second;
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::seconds(std::stoll(text)));
}

BlueskyError Refusal(const HttpReply& reply) {
  if (reply.status == 429) return {Kind::kRateLimited, ReasonOf(reply), RetryAt(reply)};
  if (reply.status >= 500) return {Kind::kServerFailed, ReasonOf(reply)};
  const auto error = ReadError(reply.body);
  const std::string name = error ? error->error : "";
  if (name == "ExpiredToken" || name == "InvalidToken" || reply.status == 401)
    return {Kind::kSessionEnded, ReasonOf(reply)};
  if (name == "AuthenticationRequired" || name == "AccountTakedown")
    return {Kind::kWrongPassword, ReasonOf(reply)};
  return {Kind::kRejected, ReasonOf(reply)};
}

std::string Escaped(std::string_view value) {
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

PdsSession SessionOf(const HttpReply& reply) {
  return UsableAnswer<Kind>(ReadSession(reply.body), "session");
}

}  // namespace

std::string PublishedPostLink(std::string_view handle, std::string_view recordKey) {
  return "https://bsky.app/profile/" + std::string(handle) + "/post/" + std::string(recordKey);
}

BlueskyClient::BlueskyClient(HttpExchanger& http, std::string server)
    : http_(http), server_(std::move(server)) {}

std::string BlueskyClient::Url(std::string_view method) const {
  return server_ + "/xrpc/" + std::string(method);
}

HttpReply BlueskyClient::Call(const HttpExchange& request, const HttpExchangeLimits& limits) {
  return CallApi(http_, request, limits, Kind::kNetwork, Refusal);
}

PdsSession BlueskyClient::CreateSession(std::string_view identifier, std::string_view appPassword) {
  HttpExchange request;
  request.method = "POST";
  request.url = Url("com.atproto.server.createSession");
  request.headers = {"Content-Type: application/json", "Accept: application/json"};
  request.body =
      json{{"identifier", std::string(identifier)}, {"password", std::string(appPassword)}}.dump(
          -1, ' ', false, json::error_handler_t::replace);
  try {
    return SessionOf(Call(request));
  } catch (const BlueskyError& e) {
    // A wrong password is "AuthenticationRequired" with 401: not a session
    // that ended but credentials that do not work.
    if (e.kind() == Kind::kSessionEnded) throw BlueskyError(Kind::kWrongPassword, e.what());
    throw;
  }
}

PdsSession BlueskyClient::RefreshSession(std::string_view refreshJwt) {
  HttpExchange request;
  request.method = "POST";
  request.url = Url("com.atproto.server.refreshSession");
  request.headers = {"Authorization: Bearer " + std::string(refreshJwt),
                     "Accept: application/json"};
  try {
    return SessionOf(Call(request));
  } catch (const BlueskyError& e) {
    if (e.kind() == Kind::kWrongPassword || e.kind() == Kind::kRejected)
      throw BlueskyError(Kind::kSessionEnded, e.what());
    throw;
  }
}

PdsRecordRef BlueskyClient::CreateRecord(const PdsSession& session, std::string_view recordKey,
                                         std::string_view recordJson) {
  json record = json::parse(recordJson);
  HttpExchange request;
  request.method = "POST";
  request.url = Url("com.atproto.repo.createRecord");
  request.headers = {"Authorization: Bearer " + session.accessJwt, "Content-Type: application/json",
                     "Accept: application/json"};
  request.body = json{{"repo", session.did},
                      {"collection", kPostCollection},
                      {"rkey", std::string(recordKey)},
                      {"record", std::move(record)}}
                     .dump(-1, ' ', false, json::error_handler_t::replace);
  return UsableAnswer<Kind>(ReadRecordRef(Call(request).body), "record");
}

std::optional<PdsRecordRef> BlueskyClient::GetRecord(std::string_view did,
                                                     std::string_view collection,
                                                     std::string_view recordKey) {
  HttpExchange request;
  request.url = Url("com.atproto.repo.getRecord") + "?repo=" + Escaped(did) +
                "&collection=" + Escaped(collection) + "&rkey=" + Escaped(recordKey);
  request.headers = {"Accept: application/json"};
  try {
    return UsableAnswer<Kind>(ReadRecordRef(Call(request).body), "record");
  } catch (const BlueskyError& e) {
    // The PDS answers a missing record with 400 "RecordNotFound".
    if (e.kind() == Kind::kRejected && std::string_view(e.what()).rfind("RecordNotFound", 0) == 0)
      return std::nullopt;
    throw;
  }
}

BlobReference BlueskyClient::UploadBlob(const PdsSession& session, const std::string& bytes,
                                        std::string_view mimeType) {
  HttpExchange request;
  request.method = "POST";
  request.url = Url("com.atproto.repo.uploadBlob");
  request.headers = {"Authorization: Bearer " + session.accessJwt,
                     "Content-Type: " + std::string(mimeType), "Accept: application/json"};
  request.body = bytes;
  return UsableAnswer<Kind>(ReadUploadedBlob(Call(request, kUploadLimits).body), "blob");
}

}  // namespace quillbay
