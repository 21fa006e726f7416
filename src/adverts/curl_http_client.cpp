#include "adverts/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <new>

#include "adverts/curl_library.h"
#include "common/app_error.h"

namespace quillbay {
namespace {

[[noreturn]] void Fail(const std::string& reason) {
  throw AppError("HTTP request failed: " + reason);
}

void EnsureCurlInitialised() {
  if (!UseCurlLibrary()) Fail("libcurl could not be initialised");
}

struct BodyTarget {
  std::string body;
  std::size_t limit;
  bool cut = false;
};

// Anything short of size * count returned here makes curl end the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& to = *static_cast<BodyTarget*>(target);
  const std::size_t bytes = size * count;
  const std::size_t room = to.limit - to.body.size();
  try {
    to.body.append(data, std::min(bytes, room));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (bytes < room) return bytes;
  // The limit is reached: the rest of the answer is not read.
  to.cut = true;
  return bytes == room ? bytes : 0;
}

int StopWhenAbandoned(void* abandoned, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(abandoned)->load() ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Builds the header list. A custom "Accept" replaces curl's own "Accept: */*",
// and since no user agent option is set, the custom "User-Agent" is the only
// one; curl adds "Host" itself and, for a GET without a body, no proxy and no
// content encoding asked for, nothing else.
// A web page's request says what the program is and takes pages and feeds
// first.
std::unique_ptr<curl_slist, ListDeleter> RequestHeaders(bool webPage) {
  std::unique_ptr<curl_slist, ListDeleter> list;
  const std::initializer_list<const char*> feedHeaders = {
      "Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
  const std::initializer_list<const char*> pageHeaders = {
      "Accept: text/html, application/xhtml+xml, application/rss+xml, application/atom+xml, "
      "application/xml;q=0.9, */*;q=0.8",
      "User-Agent: Mozilla/5.0 (compatible; Quillbay)"};
  for (const char* header : webPage ? pageHeaders : feedHeaders) {
    curl_slist* grown = curl_slist_append(list.get(), header);
    if (grown == nullptr) Fail("out of memory");
    list.release();
    list.reset(grown);
  }
  return list;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds totalLimit, std::size_t bodyLimit,
                               int redirects)
    : connectLimit_(connectLimit),
      totalLimit_(totalLimit),
      bodyLimit_(bodyLimit),
      redirects_(redirects) {}

std::string CurlHttpClient::Get(const std::string& url) { return GetAnswer(url).body; }

HttpAnswer CurlHttpClient::GetAnswer(const std::string& url) {
  EnsureCurlInitialised();
  if (abandoned_) Fail("the request was abandoned");
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) Fail("cannot create a transfer");
  const bool webPage = redirects_ > 0;
  const auto headers = RequestHeaders(webPage);
  BodyTarget target{{}, bodyLimit_};
  char error[CURL_ERROR_SIZE] = {};

  CURL* h = easy.get();
  CURLcode set = CURLE_OK;
  const auto opt = [&set](CURLcode code) {
    if (set == CURLE_OK) set = code;
  };
  opt(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
  opt(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, webPage ? "http,https" : "http"));
  opt(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  // An empty proxy turns off the proxy settings and the proxy variables of
  // the environment alike: the feed is always fetched directly.
  opt(curl_easy_setopt(h, CURLOPT_PROXY, ""));
  opt(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, webPage ? 1L : 0L));
  if (webPage) {
    opt(curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(redirects_)));
    opt(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    // Every encoding curl can undo; the body bound counts the undone bytes.
    opt(curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""));
    // No cookie engine is switched on, so no cookie is kept from one answer
    // for the next request, and none of the browser's is ever sent.
  }
  opt(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  opt(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  // Without this, curl would time out name lookups with SIGALRM, which is no
  // business of a library inside a GUI program.
  opt(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  opt(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit_.count())));
  opt(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(totalLimit_.count())));
  opt(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody));
  opt(curl_easy_setopt(h, CURLOPT_WRITEDATA, &target));
  // curl calls this about once a second even while nothing arrives, so an
  // abandoned request stops soon instead of running out its time limit.
  opt(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &StopWhenAbandoned));
  opt(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &abandoned_));
  opt(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  opt(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
  if (set != CURLE_OK) Fail(curl_easy_strerror(set));

  const CURLcode result = curl_easy_perform(h);
  const bool cutAtLimit = result == CURLE_WRITE_ERROR && target.cut;
  if (result != CURLE_OK && !cutAtLimit)
    Fail(error[0] != '\0' ? error : curl_easy_strerror(result));

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // A redirect is a failure too: it is not followed, and its body is not the
  // feed.
  if (status < 200 || status > 299) Fail("the server answered " + std::to_string(status));
  HttpAnswer answer;
  answer.body = std::move(target.body);
  const char* contentType = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
      contentType != nullptr)
    answer.contentType = contentType;
  const char* address = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK && address != nullptr)
    answer.address = address;
  return answer;
}

}  // namespace quillbay
