#pragma once
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>

namespace quillbay {

// A blocking HTTP GET, made by the worker of BackgroundHttpClient.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Returns the body of a 2xx answer as raw bytes, whatever character set the
  // answer declares. Every other outcome (no connection, a name that does not
  // resolve, a redirect, any other status, running out of time) throws
  // AppError.
  virtual std::string Get(const std::string& url) = 0;
};

// How far one request may go.
struct RequestBounds {
  std::chrono::milliseconds time;  // the whole request, connecting included
  std::size_t bodyBytes;           // bytes kept of the body; the rest is not read
  // Redirects followed. With none, a redirect is a failure and the request is
  // the maker's feed's own plain http; with some, it is a web page's request
  // (http or https, each redirect too, compressed bodies taken).
  int redirects = 0;
};

// What an earlier answer said of its body's version (its ETag and
// Last-Modified headers, as sent), given back in a conditional request so
// that a server whose body has not changed answers 304 without it.
struct CacheValidators {
  std::string etag;
  std::string lastModified;
  bool Empty() const { return etag.empty() && lastModified.empty(); }
};

// The outcome of a request: the body of a 2xx answer (cut at the body bound),
// or the failure that Get would have thrown.
struct HttpAnswer {
  std::string body;
  std::exception_ptr failure;
  std::string contentType;  // the answer's Content-Type header, as sent
  std::string address;      // where the body came from, after redirects
  // A conditional request answered 304: there is no body, and `validators`
  // are the ones asked with unless the server sent new ones.
  bool notModified = false;
  CacheValidators validators = {};
};

// An HTTP GET that does not block its caller. The advert feed talks to the
// network only through this, so that tests can count and script the requests.
class AsyncHttpClient {
 public:
  using Done = std::function<void(HttpAnswer)>;
  virtual ~AsyncHttpClient() = default;

  // Starts a GET of `url` within `bounds`. `done` is called once, later, on
  // the calling thread, with the answer; never after the client is gone.
  virtual void Get(const std::string& url, RequestBounds bounds, Done done) = 0;

  // The same GET, conditional on `since` (If-None-Match, If-Modified-Since):
  // an unchanged body is answered with notModified set. A client that cannot
  // ask conditionally asks plainly, which is never wrong, only longer.
  virtual void GetIfChanged(const std::string& url, RequestBounds bounds,
                            const CacheValidators& since, Done done) {
    (void)since;
    Get(url, bounds, std::move(done));
  }
};

// Hands a task to the GUI thread, which runs it in its event loop. Callable
// from any thread.
using GuiThreadPoster = std::function<void(std::function<void()>)>;

}  // namespace quillbay
