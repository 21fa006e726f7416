#pragma once
#include <chrono>
#include <string>

#include "adverts/http_client.h"

namespace quillbay {

// The feed request made with libcurl: plain HTTP/1.1, a direct connection,
// no redirects followed, and exactly the headers Host, Accept and User-Agent
// that the maker's server has always seen from this program.
class CurlHttpClient : public HttpClient {
 public:
  // The request blocks the GUI thread, so it must end in bounded time. Tests
  // pass shorter limits to keep a server that never answers quick to test.
  explicit CurlHttpClient(std::chrono::milliseconds connect_limit = std::chrono::seconds(3),
                          std::chrono::milliseconds total_limit = std::chrono::seconds(5));

  std::string Get(const std::string& url) override;

 private:
  std::chrono::milliseconds connect_limit_;
  std::chrono::milliseconds total_limit_;
};

}  // namespace quillbay
