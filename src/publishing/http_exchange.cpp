#include "publishing/http_exchange.h"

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

struct Received {
  HttpReply reply;
  std::size_t limit;
  bool over = false;
};

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& to = *static_cast<Received*>(target);
  const std::size_t bytes = size * count;
  if (bytes > to.limit - to.reply.body.size()) {
    to.over = true;
    return 0;
  }
  try {
    to.reply.body.append(data, bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return bytes;
}

// Each response (a redirect's too) starts with its status line: the headers
// kept are the last response's.
std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* target) {
  auto& to = *static_cast<Received*>(target);
  const std::size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    to.reply.headers.clear();
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || to.reply.headers.size() >= 100) return bytes;
  std::string name = line.substr(0, colon);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string value = line.substr(colon + 1);
  const std::size_t first = value.find_first_not_of(" \t");
  value = first == std::string::npos ? std::string() : value.substr(first);
  to.reply.headers[name] = value.substr(0, 1000);
  return bytes;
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

}  // namespace

std::string StatusReason(const HttpReply& reply) { return "HTTP " + std::to_string(reply.status); }

HttpReply CurlExchanger::Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) {
  if (!UseCurlLibrary()) Fail("libcurl could not be initialised");
  if (abandoned_) Fail("the request was abandoned");
  if (request.method != "GET" && request.method != "POST") Fail("unknown method");
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) Fail("cannot create a transfer");
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& header : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
    if (grown == nullptr) Fail("out of memory");
    headers.release();
    headers.reset(grown);
  }
  Received received{{}, limits.bodyBytes};
  char error[CURL_ERROR_SIZE] = {};

  CURL* h = easy.get();
  CURLcode set = CURLE_OK;
  const auto opt = [&set](CURLcode code) {
    if (set == CURLE_OK) set = code;
  };
  opt(curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()));
  opt(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  opt(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  opt(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  opt(curl_easy_setopt(h, CURLOPT_PROXY, ""));
  opt(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L));
  opt(curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.maxRedirects));
  if (request.method == "POST") {
    opt(curl_easy_setopt(h, CURLOPT_POST, 1L));
    opt(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size())));
    opt(curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data()));
  } else {
    opt(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  }
  opt(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  opt(curl_easy_setopt(h, CURLOPT_USERAGENT, "Quillbay"));
  opt(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  opt(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(std::min(limits.connect, limits.total).count())));
  opt(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count())));
  opt(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody));
  opt(curl_easy_setopt(h, CURLOPT_WRITEDATA, &received));
  opt(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &AppendHeader));
  opt(curl_easy_setopt(h, CURLOPT_HEADERDATA, &received));
  opt(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &StopWhenAbandoned));
  opt(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &abandoned_));
  opt(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  opt(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
  if (set != CURLE_OK) Fail(curl_easy_strerror(set));

  const CURLcode result = curl_easy_perform(h);
  if (received.over)
    Fail("the answer is longer than " + std::to_string(limits.bodyBytes) + " bytes");
  if (result != CURLE_OK) Fail(error[0] != '\0' ? error : curl_easy_strerror(result));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &received.reply.status);
  return std::move(received.reply);
}

}  // namespace quillbay
