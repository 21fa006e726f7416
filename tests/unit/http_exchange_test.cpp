// The publishing requests' libcurl client against a local server: methods,
// headers and bodies arrive as sent, any status is a reply, and redirects,
// schemes and answer sizes stay within their bounds.
#include "publishing/http_exchange.h"

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "support/fixture_server.h"

namespace quillbay {
namespace {

using test::FixtureServer;

class HttpExchangeTest : public ::testing::Test {
 protected:
  // The last limit is the largest body accepted, 1048576 bytes unless a test passes its own.
  HttpReply Send(HttpExchange request, std::size_t bodyBytes = 1 << 20) {
    return http_.Exchange(request, {std::chrono::seconds(3), std::chrono::seconds(10), bodyBytes});
  }
  // With the default of zero redirects, a 302 comes back to the test as the reply.
  HttpExchange Get(const std::string& path, long redirects = 0) {
    HttpExchange request;
    request.url = server_.BaseUrl() + path;
    request.maxRedirects = redirects;
    return request;
  }

  FixtureServer server_{"feed_server.py"};
  CurlExchanger http_;
};

TEST_F(HttpExchangeTest, SendsThePostAndTakesAnyStatusAsAReply) {
  server_.Control("/_control/set?status=429&body=%7B%22error%22%3A%22RateLimitExceeded%22%7D");
  HttpExchange request = Get("/xrpc/x");
  request.method = "POST";
  request.headers = {"Content-Type: application/json", "Authorization: Bearer abc.def"};
  request.body = R"({"text":"Привет"})";
  const HttpReply reply = Send(request);
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(reply.body, R"({"error":"RateLimitExceeded"})");
  // The header is looked up by its lower-case name; at throws if the reply lacks it.
  EXPECT_EQ(reply.headers.at("content-length"), std::to_string(reply.body.size()));
  const std::string seen = server_.Control("/_control/requests");
  EXPECT_NE(seen.find(R"("method":"POST","target":"/xrpc/x")"), std::string::npos) << seen;
  // The length counts bytes, not letters: the six Cyrillic letters take 12 bytes in UTF-8, so this
  // body is 23 bytes long.
  EXPECT_NE(seen.find("Content-Length: " + std::to_string(request.body.size())), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("Authorization: Bearer abc.def"), std::string::npos) << seen;
}

TEST_F(HttpExchangeTest, FollowsUpToItsRedirectsToHttpOnly) {
  server_.Control("/_control/set?status=200&body=image");
  // Five queued redirects use up the allowance of five exactly, and the sixth request gets the 200
  // set above.
  for (int i = 0; i < 5; ++i) server_.Control("/_control/queue?status=302&location=/next");
  EXPECT_EQ(Send(Get("/start", 5)).body, "image");

  // One redirect more than allowed. The first request and five followed ones take all six queued
  // answers before the failure, so the queue is empty for the next step.
  for (int i = 0; i < 6; ++i) server_.Control("/_control/queue?status=302&location=/next");
  EXPECT_THROW(Send(Get("/start", 5)), AppError);

  // A single redirect is well within the allowance, so the count is not what stops this one.
  server_.Control("/_control/queue?status=302&location=ftp%3A%2F%2F127.0.0.1%2Fx");
  EXPECT_THROW(Send(Get("/start", 5)), AppError);

  // Without redirects allowed, a redirect is a reply like any other.
  server_.Control("/_control/queue?status=302&location=/next");
  EXPECT_EQ(Send(Get("/start")).status, 302);
}

TEST_F(HttpExchangeTest, AnAnswerOverItsBoundFailsAndOtherSchemesAreRefused) {
  server_.Control("/_control/set?status=200&body=0123456789&repeat=1000");
  // The body is 10 bytes repeated 1000 times. A bound of exactly 10000 lets it through, while 9999
  // makes the exchange throw instead of returning a shortened body, unlike the body limit of
  // CurlHttpClient.
  EXPECT_EQ(Send(Get("/big"), 10000).body.size(), 10000u);
  EXPECT_THROW(Send(Get("/big"), 9999), AppError);

  // Built by hand because Get puts the server's base address in front of the path.
  HttpExchange file;
  file.url = "file:///etc/hostname";
  EXPECT_THROW(Send(file), AppError);
}

}  // namespace
}  // namespace quillbay
