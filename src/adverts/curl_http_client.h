#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>

#include "adverts/http_client.h"

namespace quillbay {

// The feed request made with libcurl: plain HTTP/1.1, a direct connection,
// no redirects followed, and exactly the headers Host, Accept and User-Agent
// that the maker's server has always seen from this program.
class CurlHttpClient : public HttpClient {
 public:
  static constexpr std::size_t kWholeBody = std::numeric_limits<std::size_t>::max();

  // Every request ends in bounded time. Bytes of a body past `bodyLimit` are
  // not read: the answer is cut there and counts as complete, so a server
  // that sends without end cannot grow the program's memory.
  // With `redirects` above 0, the request is a web page's (see
  // RequestBounds): up to that many redirects are followed.
  explicit CurlHttpClient(std::chrono::milliseconds connectLimit = std::chrono::seconds(3),
                          std::chrono::milliseconds totalLimit = std::chrono::seconds(5),
                          std::size_t bodyLimit = kWholeBody, int redirects = 0);

  std::string Get(const std::string& url) override;

  // The same, with the answer's Content-Type, final address and validators;
  // `failure` is never set (failures throw). With `since` not empty, the
  // request is conditional and a 304 comes back as notModified.
  HttpAnswer GetAnswer(const std::string& url, const CacheValidators& since = {});

  // Makes a Get running on another thread fail within about a second, and
  // every later one at once. Safe to call from any thread.
  void Abandon() { abandoned_ = true; }

 private:
  std::chrono::milliseconds connectLimit_;
  std::chrono::milliseconds totalLimit_;
  std::size_t bodyLimit_;
  int redirects_;
  std::atomic<bool> abandoned_{false};
};

}  // namespace quillbay
