#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Requests with a method, headers and a body (the XRPC calls of a PDS, an
// image for a link card), over the program's libcurl set-up.
namespace quillbay {

struct HttpExchange {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with POST
  long maxRedirects = 0;             // followed, to http and https only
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
};

class HttpExchanger {
 public:
  virtual ~HttpExchanger() = default;
  // Any status is a reply. No connection, a time-out, a reset, an answer
  // over the body bound or a scheme other than http and https throw AppError.
  virtual HttpReply Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) = 0;
};

// libcurl, directly (no proxy of the environment), HTTP/1.1, http and https.
class CurlExchanger : public HttpExchanger {
 public:
  HttpReply Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) override;
  // Makes an exchange under way on another thread fail within about a
  // second, and every later one at once.
  void Abandon() { abandoned_ = true; }

 private:
  std::atomic<bool> abandoned_{false};
};

}  // namespace quillbay
