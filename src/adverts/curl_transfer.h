#pragma once
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>

// One libcurl transfer with what every request of the program has, whichever
// client makes it: a direct connection (no proxy of the environment),
// HTTP/1.1, no signals, a stop soon after it is abandoned, and curl's own
// words when it fails.
namespace quillbay {

// Throws AppError("HTTP request failed: " + reason).
[[noreturn]] void FailRequest(const std::string& reason);

class CurlTransfer {
 public:
  // Fails the request when libcurl cannot be used, when `abandoned` is
  // already set, or when no transfer can be made. `abandoned` outlives the
  // transfer.
  CurlTransfer(const std::string& url, const std::atomic<bool>& abandoned);
  // curl keeps the address of the error buffer: the transfer stays put.
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* Handle() const { return easy_.get(); }

  // An option for the transfer; the first one curl refuses fails Perform.
  template <typename Value>
  void Set(CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(easy_.get(), option, value);
    if (refused_ == CURLE_OK) refused_ = code;
  }
  void AddHeader(const std::string& line);

  // Runs the transfer; curl's result. A refused option fails the request.
  CURLcode Perform();
  // Fails the request with what curl said about `result`.
  [[noreturn]] void Fail(CURLcode result) const;
  long Status() const;

 private:
  struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };

  std::unique_ptr<CURL, EasyDeleter> easy_;
  std::unique_ptr<curl_slist, ListDeleter> headers_;
  CURLcode refused_ = CURLE_OK;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace quillbay
