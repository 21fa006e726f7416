#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adverts/curl_http_client.h"
#include "common/app_error.h"
#include "common/maker.h"
#include "support/fixture_server.h"
#include "support/refusing_port.h"
#include "support/task_queue.h"
#include "support/test_text.h"

namespace {

using quillbay::AppError;
using quillbay::CurlHttpClient;
using quillbay::test::CountOf;
using quillbay::test::FixtureServer;
using quillbay::test::PercentEncode;
using quillbay::test::ScopedEnv;
using namespace std::chrono_literals;

std::size_t RequestCount(const FixtureServer& server) {
  return CountOf(server.Control("/_control/requests"), "{\"method\":");
}

class HttpClientTest : public ::testing::Test {
 protected:
  std::string FeedUrl() const { return server_.BaseUrl() + quillbay::maker::kAdvertFeedPath; }
  void Serve(int status, std::string_view body) {
    server_.Control("/_control/set?status=" + std::to_string(status) +
                    "&body=" + PercentEncode(body));
  }
  std::string Requests() const { return server_.Control("/_control/requests"); }
  std::size_t RequestCount() const { return CountOf(Requests(), "{\"method\":"); }

  // The record of one plain request for the feed, as the server writes it.
  std::string ExpectedSingleRequest() const {
    return "[{\"method\":\"GET\",\"target\":\"" + std::string(quillbay::maker::kAdvertFeedPath) +
           "\",\"version\":\"HTTP/1.1\",\"headers\":[\"Host: 127.0.0.1:" +
           std::to_string(server_.port()) +
           "\",\"Accept: text/html, */*\","
           "\"User-Agent: Mozilla/3.0 (compatible; Indy Library)\"]}]";
  }

  FixtureServer server_{"feed_server.py"};
  CurlHttpClient client_{1s, 2s};
};

TEST_F(HttpClientTest, SendsOnlyHostAcceptAndUserAgent) {
  Serve(200, "1");
  client_.Get(FeedUrl());
  EXPECT_EQ(Requests(), ExpectedSingleRequest());
}

TEST_F(HttpClientTest, IgnoresProxyVariables) {
  // Were the variables obeyed, the request would reach this same server in
  // proxy form: an absolute address and a Proxy-Connection header.
  const std::string proxy = server_.BaseUrl();
  ScopedEnv http("http_proxy", proxy.c_str());
  ScopedEnv all("ALL_PROXY", proxy.c_str());
  ScopedEnv all_lower("all_proxy", proxy.c_str());
  ScopedEnv no("no_proxy", nullptr);
  ScopedEnv no_upper("NO_PROXY", nullptr);
  Serve(200, "1");
  client_.Get(FeedUrl());
  EXPECT_EQ(Requests(), ExpectedSingleRequest());
}

TEST_F(HttpClientTest, ReturnsBodyBytesUnchanged) {
  // Sized by the array, not by a count: the body holds a zero byte.
  static constexpr char kBinary[] = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\x00\xFF\x98 end";
  const std::vector<std::string> bodies = {
      "",
      "2\r\ncaption\r\nhttp://a.example/\r\n",
      std::string(kBinary, sizeof kBinary - 1),
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    Serve(200, body);
    EXPECT_EQ(client_.Get(FeedUrl()), body);
  }
}

TEST_F(HttpClientTest, ReturnsALargeBodyWhole) {
  const std::string piece = "0123456789\r\n\xE0\xFF";
  const int repeat = 20000;
  server_.Control("/_control/set?status=200&repeat=" + std::to_string(repeat) +
                  "&body=" + PercentEncode(piece));
  const std::string body = client_.Get(FeedUrl());
  ASSERT_EQ(body.size(), piece.size() * repeat);
  for (std::size_t at = 0; at < body.size(); at += piece.size()) {
    ASSERT_EQ(body.compare(at, piece.size(), piece), 0) << "at " << at;
  }
}

TEST_F(HttpClientTest, OnlyTwoHundredsSucceed) {
  struct Case {
    int status;
    bool succeeds;
  };
  const Case cases[] = {
      {200, true},  {201, true},  {203, true},  {204, true},  {299, true},
      {300, false}, {301, false}, {302, false}, {304, false}, {307, false},
      {400, false}, {404, false}, {500, false}, {503, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // A 204 or 304 answer carries no body by definition.
    const std::string body = (c.status == 204 || c.status == 304) ? "" : "1\r\nfeed\r\n";
    Serve(c.status, body);
    if (c.succeeds) {
      EXPECT_EQ(client_.Get(FeedUrl()), body);
    } else {
      try {
        client_.Get(FeedUrl());
        ADD_FAILURE() << "no failure";
      } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(c.status)), std::string::npos)
            << e.what();
      }
    }
  }
}

TEST_F(HttpClientTest, RedirectIsNotFollowed) {
  server_.Control("/_control/queue?status=302&location=/elsewhere");
  Serve(200, "1\r\nfeed\r\n");
  EXPECT_THROW(client_.Get(FeedUrl()), AppError);
  EXPECT_EQ(RequestCount(), 1u);
}

TEST_F(HttpClientTest, OtherSchemesAreRefused) {
  const std::string authority = "127.0.0.1:" + std::to_string(server_.port());
  for (const std::string& url : std::vector<std::string>{
           "file:///etc/hostname", "ftp://" + authority + "/", "https://" + authority + "/",
           "dict://" + authority + "/", "gopher://" + authority + "/"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(client_.Get(url), AppError);
  }
}

TEST(HttpClientConnection, RefusedConnectionFails) {
  const quillbay::test::RefusingPort refusing;
  CurlHttpClient client(1s, 2s);
  EXPECT_THROW(client.Get(refusing.Address() + "/"), AppError);
}

TEST(HttpClientConnection, ServerThatNeverAnswersEndsAtTheTimeLimit) {
  FixtureServer server("feed_server.py");
  server.Control("/_control/set?hang=1");
  const auto totalLimit = 700ms;
  CurlHttpClient client(300ms, totalLimit);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.Get(server.BaseUrl() + quillbay::maker::kAdvertFeedPath), AppError);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, totalLimit - 100ms);
  EXPECT_LT(took, totalLimit + 1500ms);
  // The request did reach the server; it was the answer that never came.
  EXPECT_EQ(CountOf(server.Control("/_control/requests"), "{\"method\":"), 1u);
}

}  // namespace

namespace {

using quillbay::test::TaskQueue;

std::size_t ClosedBy(const FixtureServer& server) {
  return std::stoul(server.Control("/_control/closed"));
}

// Answers larger than the body limit: the bytes up to the limit come back as
// a complete answer, and the request ends.
TEST(HttpClientBodyLimit, KeepsTheFirstBytesAndEndsTheRequest) {
  struct Case {
    const char* name;
    std::string query;
    std::string expected;
  };
  const std::size_t limit = 1000;
  const std::string piece = "0123456789\r\n";
  std::string repeated;
  while (repeated.size() < 3 * limit) repeated += piece;
  const Case cases[] = {
      {"shorter", "&body=" + PercentEncode(piece), piece},
      {"exactly the limit", "&body=x&repeat=" + std::to_string(limit), std::string(limit, 'x')},
      {"larger", "&body=" + PercentEncode(piece) + "&repeat=100000", repeated.substr(0, limit)},
      {"endless", "&body=" + PercentEncode(piece) + "&endless=1", repeated.substr(0, limit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureServer server("feed_server.py");
    server.Control("/_control/set?status=200" + c.query);
    CurlHttpClient client(1s, 5s, limit);
    EXPECT_EQ(client.Get(server.BaseUrl() + "/feed"), c.expected);
  }
}

TEST(HttpClientAbandon, ARequestThatHangsEndsSoonAfterItIsAbandoned) {
  FixtureServer server("feed_server.py");
  server.Control("/_control/set?status=200&body=1&hold=1");
  // A limit far beyond the test's: only the abandon can end the request.
  CurlHttpClient client(1s, 60s);
  auto request =
      std::async(std::launch::async, [&] { return client.Get(server.BaseUrl() + "/feed"); });
  ASSERT_TRUE(TaskQueue().RunUntil([&] { return RequestCount(server) == 1; }));
  client.Abandon();
  ASSERT_EQ(request.wait_for(10s), std::future_status::ready);
  EXPECT_THROW(request.get(), AppError);
  EXPECT_EQ(ClosedBy(server), 1u);
  EXPECT_THROW(client.Get(server.BaseUrl() + "/feed"), AppError) << "later requests fail at once";
  EXPECT_EQ(RequestCount(server), 1u);
}

}  // namespace
