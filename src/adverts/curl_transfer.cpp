#include "adverts/curl_transfer.h"

#include "adverts/curl_library.h"
#include "common/app_error.h"

namespace quillbay {
namespace {

int StopWhenAbandoned(void* abandoned, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(abandoned)->load() ? 1 : 0;
}

}  // namespace

void FailRequest(const std::string& reason) { throw AppError("HTTP request failed: " + reason); }

CurlTransfer::CurlTransfer(const std::string& url, const std::atomic<bool>& abandoned) {
  if (!UseCurlLibrary()) FailRequest("libcurl could not be initialised");
  if (abandoned) FailRequest("the request was abandoned");
  easy_.reset(curl_easy_init());
  if (!easy_) FailRequest("cannot create a transfer");
  Set(CURLOPT_URL, url.c_str());
  Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // An empty proxy turns off the proxy settings and the proxy variables of
  // the environment alike.
  Set(CURLOPT_PROXY, "");
  // Without this, curl would time out name lookups with SIGALRM, which is no
  // business of a library inside a GUI program.
  Set(CURLOPT_NOSIGNAL, 1L);
  // curl calls this about once a second even while nothing arrives, so an
  // abandoned request stops soon instead of running out its time limit.
  Set(CURLOPT_XFERINFOFUNCTION, &StopWhenAbandoned);
  Set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abandoned));
  Set(CURLOPT_NOPROGRESS, 0L);
  Set(CURLOPT_ERRORBUFFER, error_);
}

void CurlTransfer::AddHeader(const std::string& line) {
  curl_slist* grown = curl_slist_append(headers_.get(), line.c_str());
  if (grown == nullptr) FailRequest("out of memory");
  headers_.release();
  headers_.reset(grown);
}

CURLcode CurlTransfer::Perform() {
  Set(CURLOPT_HTTPHEADER, headers_.get());
  if (refused_ != CURLE_OK) FailRequest(curl_easy_strerror(refused_));
  return curl_easy_perform(easy_.get());
}

void CurlTransfer::Fail(CURLcode result) const {
  FailRequest(error_[0] != '\0' ? error_ : curl_easy_strerror(result));
}

long CurlTransfer::Status() const {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace quillbay
