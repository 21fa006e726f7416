#include "adverts/background_http_client.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "adverts/curl_http_client.h"
#include "adverts/curl_library.h"
#include "common/app_error.h"

namespace quillbay {

// Shared by the GUI thread and one worker; whichever lets go last frees it.
struct BackgroundHttpClient::Request {
  Request(std::chrono::milliseconds connectLimit, RequestBounds bounds, Done doneFn)
      : curl(std::min(connectLimit, bounds.time), bounds.time, bounds.bodyBytes, bounds.redirects),
        done(std::move(doneFn)) {}

  CurlHttpClient curl;
  Done done;           // touched on the GUI thread only
  std::mutex posting;  // held while the worker posts, and while abandoning
  bool abandoned = false;
};

BackgroundHttpClient::BackgroundHttpClient(GuiThreadPoster post,
                                           std::chrono::milliseconds connectLimit)
    : post_(std::move(post)), connectLimit_(connectLimit) {}

BackgroundHttpClient::~BackgroundHttpClient() {
  for (const auto& request : underWay_) {
    {
      // Once this is set, the worker posts nothing more; a task it posted
      // before finds the flag set when it runs.
      const std::lock_guard lock(request->posting);
      request->abandoned = true;
    }
    request->curl.Abandon();
  }
}

void BackgroundHttpClient::Get(const std::string& url, RequestBounds bounds, Done done) {
  GetIfChanged(url, bounds, CacheValidators{}, std::move(done));
}

void BackgroundHttpClient::GetIfChanged(const std::string& url, RequestBounds bounds,
                                        const CacheValidators& since, Done done) {
  auto request = std::make_shared<Request>(connectLimit_, bounds, std::move(done));
  std::erase_if(underWay_, [](const auto& r) { return !r->done; });
  underWay_.push_back(request);

  // Runs on the GUI thread.
  auto deliver = [request](HttpAnswer answer) {
    if (request->abandoned || !request->done) return;
    const Done doneFn = std::move(request->done);
    request->done = nullptr;
    doneFn(std::move(answer));
  };
  auto work = [request, url, since, post = post_, deliver] {
    HttpAnswer answer;
    try {
      answer = request->curl.GetAnswer(url, since);
    } catch (...) {
      answer.failure = std::current_exception();
    }
    const std::lock_guard lock(request->posting);
    if (request->abandoned) return;
    post([deliver, answer = std::move(answer)]() mutable { deliver(std::move(answer)); });
  };
  if (!StartCurlWorker(std::move(work))) {
    HttpAnswer failed;
    failed.failure = std::make_exception_ptr(AppError("HTTP request failed: no thread for it"));
    post_([deliver, failed]() mutable { deliver(std::move(failed)); });
  }
}

}  // namespace quillbay
