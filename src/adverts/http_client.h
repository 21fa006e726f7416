#pragma once
#include <string>

namespace quillbay {

// A blocking HTTP GET. The advert feed talks to the network only through
// this, so that tests can count and script the requests.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Returns the body of a 2xx answer as raw bytes, whatever character set the
  // answer declares. Every other outcome (no connection, a name that does not
  // resolve, a redirect, any other status, running out of time) throws
  // AppError.
  virtual std::string Get(const std::string& url) = 0;
};

}  // namespace quillbay
