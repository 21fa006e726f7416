#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/app_error.h"
#include "publishing/own_network.h"

// Requests with a method, headers and a body (the XRPC calls of a PDS, an
// image for a link card), over the program's libcurl set-up; and what every
// client of a network's API does with them.
namespace quillbay {

struct HttpExchange {
  std::string method = "GET";  // GET, POST, PUT or DELETE
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with POST
  long maxRedirects = 0;             // followed, to http and https only
  // Set for what a page names (its picture): each connection, a redirect's
  // too, is judged by MayFetchFor before anything is sent on it.
  std::optional<PageOrigin> namedBy;
};

struct HttpExchangeLimits {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds total{10000};
  std::size_t bodyBytes = 1024 * 1024;  // an answer longer than this fails
};

struct HttpReply {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case; the last of each
  std::string body;
  std::string url;      // where the answer came from, after redirects
  std::string address;  // the address its connection went to
};

// A request for what a page names, refused because its connection went into
// the user's own network (see MayFetchFor); nothing was sent on it.
class OwnNetworkRefused : public AppError {
 public:
  OwnNetworkRefused(const std::string& host, const std::string& address)
      : AppError("HTTP request refused: " + host + " is at " + address +
                 ", in the user's own network"),
        address_(address) {}
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

// The host of an http(s) address as the rule of the user's own network
// compares it: lower case, an IPv6 address in brackets. Empty when there is
// none.
std::string WebHost(const std::string& url);

class HttpExchanger {
 public:
  virtual ~HttpExchanger() = default;
  // Any status is a reply. No connection, a time-out, a reset, an answer
  // over the body bound or a scheme other than http and https throw AppError;
  // a connection `namedBy` may not use throws OwnNetworkRefused.
  virtual HttpReply Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) = 0;
};

// libcurl, directly (no proxy of the environment), HTTP/1.1, http and https.
class CurlExchanger : public HttpExchanger {
 public:
  CurlExchanger() = default;
  // Names resolved as given instead of by the system, in curl's
  // "host:port:address" form: a test serves a site of another name from
  // 127.0.0.1 with it.
  explicit CurlExchanger(std::vector<std::string> resolved) : resolved_(std::move(resolved)) {}

  HttpReply Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) override;
  // Makes an exchange under way on another thread fail within about a
  // second, and every later one at once.
  void Abandon() { abandoned_ = true; }

 private:
  std::atomic<bool> abandoned_{false};
  std::vector<std::string> resolved_;
};

// A failed call of a network's API: what went wrong, from the network's own
// list `Kinds` (which has kBadAnswer), and when a refusal to go on for now
// says to try again.
template <typename Kinds>
class ApiError : public AppError {
 public:
  using Kind = Kinds;
  ApiError(Kind kind, const std::string& detail,
           std::optional<std::chrono::system_clock::time_point> retryAt = std::nullopt)
      : AppError(detail), kind_(kind), retryAt_(retryAt) {}
  Kind kind() const { return kind_; }
  std::optional<std::chrono::system_clock::time_point> retryAt() const { return retryAt_; }

 private:
  Kind kind_;
  std::optional<std::chrono::system_clock::time_point> retryAt_;
};

// "HTTP 503": the reason of a refusal whose answer gives none.
std::string StatusReason(const HttpReply& reply);

// One call of an API: the reply when its status is 2xx. An exchange that
// fails (no connection, a time-out, a reset) throws ApiError(lost, why); any
// other status throws what `refusal` makes of the reply, an ApiError<Kinds>.
template <typename Kinds, typename Refusal>
HttpReply CallApi(HttpExchanger& http, const HttpExchange& request,
                  const HttpExchangeLimits& limits, Kinds lost, Refusal&& refusal) {
  HttpReply reply;
  try {
    reply = http.Exchange(request, limits);
  } catch (const AppError& e) {
    throw ApiError<Kinds>(lost, e.what());
  }
  if (reply.status < 200 || reply.status > 299) throw ApiError<Kinds>(refusal(reply));
  return reply;
}

// What an answer's reader gave, or ApiError<Kinds>(kBadAnswer) naming the
// answer (`what`: "status", "session"…).
template <typename Kinds, typename Answer>
Answer UsableAnswer(std::optional<Answer> answer, const char* what) {
  if (!answer)
    throw ApiError<Kinds>(Kinds::kBadAnswer, std::string("the ") + what + " answer is not usable");
  return std::move(*answer);
}

}  // namespace quillbay
