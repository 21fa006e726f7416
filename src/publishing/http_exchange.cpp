#include "publishing/http_exchange.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "adverts/curl_transfer.h"

namespace quillbay {
namespace {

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

struct Judged {
  CURL* easy;
  const PageOrigin& page;
  std::string host;  // of a refused connection
  std::string address;
  bool refused = false;
};

// curl calls this once a connection is made or taken up again, a
// redirect's included, before the request goes on it: the address is the
// one the name really resolved to, not what the page's text says.
int JudgeConnection(void* data, char* primaryIp, char*, int, int) {
  auto& judged = *static_cast<Judged*>(data);
  char* url = nullptr;
  curl_easy_getinfo(judged.easy, CURLINFO_EFFECTIVE_URL, &url);
  const std::string host = WebHost(url ? url : "");
  const std::string address = primaryIp ? primaryIp : "";
  if (MayFetchFor(judged.page, host, address)) return CURL_PREREQFUNC_OK;
  judged.refused = true;
  judged.host = host;
  judged.address = address;
  return CURL_PREREQFUNC_ABORT;
}

std::string Info(CURL* easy, CURLINFO what) {
  char* text = nullptr;
  return curl_easy_getinfo(easy, what, &text) == CURLE_OK && text ? text : "";
}

}  // namespace

std::string WebHost(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string host;
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return host;
}

std::string StatusReason(const HttpReply& reply) { return "HTTP " + std::to_string(reply.status); }

HttpReply CurlExchanger::Exchange(const HttpExchange& request, const HttpExchangeLimits& limits) {
  CurlTransfer transfer(request.url, abandoned_);
  const bool withBody = request.method == "POST" || request.method == "PUT";
  if (!withBody && request.method != "GET" && request.method != "DELETE")
    FailRequest("unknown method");
  for (const std::string& header : request.headers) transfer.AddHeader(header);
  Received received{{}, limits.bodyBytes};

  transfer.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  transfer.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  transfer.Set(CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
  transfer.Set(CURLOPT_MAXREDIRS, request.maxRedirects);
  if (withBody) {
    transfer.Set(CURLOPT_POST, 1L);
    transfer.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    transfer.Set(CURLOPT_POSTFIELDS, request.body.data());
  } else {
    transfer.Set(CURLOPT_HTTPGET, 1L);
  }
  // Some APIs move a resource with PUT and remove it with DELETE; curl sends either as a POST or a
  // GET under another name.
  if (request.method == "PUT" || request.method == "DELETE")
    transfer.Set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  transfer.Set(CURLOPT_USERAGENT, "Quillbay");
  transfer.Set(CURLOPT_CONNECTTIMEOUT_MS,
               static_cast<long>(std::min(limits.connect, limits.total).count()));
  transfer.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  transfer.Set(CURLOPT_WRITEFUNCTION, &AppendBody);
  transfer.Set(CURLOPT_WRITEDATA, &received);
  transfer.Set(CURLOPT_HEADERFUNCTION, &AppendHeader);
  transfer.Set(CURLOPT_HEADERDATA, &received);
  struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  std::unique_ptr<curl_slist, ListDeleter> resolved;
  for (const std::string& entry : resolved_) {
    curl_slist* grown = curl_slist_append(resolved.get(), entry.c_str());
    if (!grown) FailRequest("out of memory");
    resolved.release();
    resolved.reset(grown);
  }
  if (resolved) transfer.Set(CURLOPT_RESOLVE, resolved.get());
  std::optional<Judged> judged;
  if (request.namedBy) {
    judged.emplace(Judged{transfer.Handle(), *request.namedBy, {}, {}});
    transfer.Set(CURLOPT_PREREQFUNCTION, &JudgeConnection);
    transfer.Set(CURLOPT_PREREQDATA, &*judged);
  }

  const CURLcode result = transfer.Perform();
  if (judged && judged->refused) throw OwnNetworkRefused(judged->host, judged->address);
  if (received.over)
    FailRequest("the answer is longer than " + std::to_string(limits.bodyBytes) + " bytes");
  if (result != CURLE_OK) transfer.Fail(result);
  received.reply.status = transfer.Status();
  received.reply.url = Info(transfer.Handle(), CURLINFO_EFFECTIVE_URL);
  received.reply.address = Info(transfer.Handle(), CURLINFO_PRIMARY_IP);
  return std::move(received.reply);
}

}  // namespace quillbay
