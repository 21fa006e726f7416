#include "adverts/curl_http_client.h"

#include <algorithm>
#include <new>

#include "adverts/curl_transfer.h"

namespace quillbay {
namespace {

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

// The request's headers. A custom "Accept" replaces curl's own "Accept: */*",
// and since no user agent option is set, the custom "User-Agent" is the only
// one; curl adds "Host" itself and, for a GET without a body, no proxy and no
// content encoding asked for, nothing else.
// A web page's request says what the program is and takes pages and feeds
// first.
void AddRequestHeaders(CurlTransfer& transfer, bool webPage) {
  const std::initializer_list<const char*> feedHeaders = {
      "Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
  const std::initializer_list<const char*> pageHeaders = {
      "Accept: text/html, application/xhtml+xml, application/rss+xml, application/atom+xml, "
      "application/xml;q=0.9, */*;q=0.8",
      "User-Agent: Mozilla/5.0 (compatible; Quillbay)"};
  for (const char* header : webPage ? pageHeaders : feedHeaders) transfer.AddHeader(header);
}

// A validator comes from a server's answer: only a short value of visible
// ASCII is given back, so that no answer can add a header line of its own to
// the next request.
bool SendableValidator(const std::string& value) {
  if (value.empty() || value.size() > 512) return false;
  for (const char c : value)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// The value of a header of the last answer (after redirects), or "".
std::string AnswerHeader(CURL* handle, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK ||
      header == nullptr || header->value == nullptr)
    return {};
  return header->value;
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

HttpAnswer CurlHttpClient::GetAnswer(const std::string& url, const CacheValidators& since) {
  CurlTransfer transfer(url, abandoned_);
  const bool webPage = redirects_ > 0;
  AddRequestHeaders(transfer, webPage);
  bool conditional = false;
  if (SendableValidator(since.etag)) {
    transfer.AddHeader("If-None-Match: " + since.etag);
    conditional = true;
  }
  if (SendableValidator(since.lastModified)) {
    transfer.AddHeader("If-Modified-Since: " + since.lastModified);
    conditional = true;
  }
  BodyTarget target{{}, bodyLimit_};

  // The feed is always fetched over plain http, directly.
  transfer.Set(CURLOPT_PROTOCOLS_STR, webPage ? "http,https" : "http");
  transfer.Set(CURLOPT_FOLLOWLOCATION, webPage ? 1L : 0L);
  if (webPage) {
    transfer.Set(CURLOPT_MAXREDIRS, static_cast<long>(redirects_));
    transfer.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Every encoding curl can undo; the body bound counts the undone bytes.
    transfer.Set(CURLOPT_ACCEPT_ENCODING, "");
    // No cookie engine is switched on, so no cookie is kept from one answer
    // for the next request, and none of the browser's is ever sent.
  }
  transfer.Set(CURLOPT_HTTPGET, 1L);
  transfer.Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit_.count()));
  transfer.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(totalLimit_.count()));
  transfer.Set(CURLOPT_WRITEFUNCTION, &AppendBody);
  transfer.Set(CURLOPT_WRITEDATA, &target);

  const CURLcode result = transfer.Perform();
  const bool cutAtLimit = result == CURLE_WRITE_ERROR && target.cut;
  if (result != CURLE_OK && !cutAtLimit) transfer.Fail(result);

  const long status = transfer.Status();
  HttpAnswer answer;
  answer.validators = {AnswerHeader(transfer.Handle(), "ETag"),
                       AnswerHeader(transfer.Handle(), "Last-Modified")};
  if (status == 304 && conditional) {
    answer.notModified = true;
    // A 304 need not repeat the validators; the ones asked with still hold.
    if (answer.validators.etag.empty()) answer.validators.etag = since.etag;
    if (answer.validators.lastModified.empty()) answer.validators.lastModified = since.lastModified;
    return answer;
  }
  // A redirect is a failure too: it is not followed, and its body is not the
  // feed.
  if (status < 200 || status > 299) FailRequest("the server answered " + std::to_string(status));
  answer.body = std::move(target.body);
  const char* contentType = nullptr;
  if (curl_easy_getinfo(transfer.Handle(), CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
      contentType != nullptr)
    answer.contentType = contentType;
  const char* address = nullptr;
  if (curl_easy_getinfo(transfer.Handle(), CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK &&
      address != nullptr)
    answer.address = address;
  return answer;
}

}  // namespace quillbay
