#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "adverts/http_client.h"

namespace quillbay {

// Runs each request with CurlHttpClient on a worker thread of its own and
// hands the answer back to the GUI thread through `post`. The GUI thread
// never waits for a worker: when the client goes, the requests under way are
// abandoned, their answers are dropped, and their workers stop within about
// a second; the end of libcurl's global state waits for them (see
// curl_library.h).
class BackgroundHttpClient : public AsyncHttpClient {
 public:
  BackgroundHttpClient(GuiThreadPoster post,
                       std::chrono::milliseconds connectLimit = std::chrono::seconds(3));
  ~BackgroundHttpClient() override;
  BackgroundHttpClient(const BackgroundHttpClient&) = delete;
  BackgroundHttpClient& operator=(const BackgroundHttpClient&) = delete;

  void Get(const std::string& url, RequestBounds bounds, Done done) override;
  void GetIfChanged(const std::string& url, RequestBounds bounds, const CacheValidators& since,
                    Done done) override;

 private:
  struct Request;

  GuiThreadPoster post_;
  std::chrono::milliseconds connectLimit_;
  std::vector<std::shared_ptr<Request>> underWay_;
};

}  // namespace quillbay
