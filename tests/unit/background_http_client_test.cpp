#include "adverts/background_http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "adverts/curl_library.h"
#include "common/app_error.h"
#include "support/fixture_server.h"
#include "support/task_queue.h"
#include "support/test_text.h"

namespace {

using quillbay::AppError;
using quillbay::BackgroundHttpClient;
using quillbay::HttpAnswer;
using quillbay::RequestBounds;
using quillbay::test::CountOf;
using quillbay::test::FixtureServer;
using quillbay::test::TaskQueue;
using namespace std::chrono_literals;

class BackgroundHttpClientTest : public ::testing::Test {
 protected:
  std::string Url() const { return server_.BaseUrl() + "/feed"; }
  std::size_t Requests() const {
    return CountOf(server_.Control("/_control/requests"), "{\"method\":");
  }
  std::size_t Closed() const { return std::stoul(server_.Control("/_control/closed")); }

  // Starts a request whose answer is recorded, with the thread it came on.
  void Start(RequestBounds bounds) {
    client_->Get(Url(), bounds, [this](HttpAnswer a) {
      answer_ = std::move(a);
      answeredOn_ = std::this_thread::get_id();
    });
  }

  FixtureServer server_{"feed_server.py"};
  TaskQueue guiThread_;
  std::optional<BackgroundHttpClient> client_{std::in_place, guiThread_.Poster(), 1s};
  std::optional<HttpAnswer> answer_;
  std::thread::id answeredOn_;
};

TEST_F(BackgroundHttpClientTest, TheAnswerComesOnTheGuiThreadCutAtTheBodyBound) {
  server_.Control("/_control/set?status=200&body=abc%0D%0A&repeat=1000");
  Start({5s, 100});
  EXPECT_FALSE(answer_) << "the caller is not kept waiting";
  ASSERT_TRUE(guiThread_.RunUntil([&] { return answer_.has_value(); }));
  EXPECT_EQ(answeredOn_, std::this_thread::get_id());
  EXPECT_FALSE(answer_->failure);
  EXPECT_EQ(answer_->body.size(), 100u);
  EXPECT_EQ(answer_->body.substr(0, 10), "abc\r\nabc\r\n");
}

TEST_F(BackgroundHttpClientTest, AFailureComesAsTheAnswer) {
  server_.Control("/_control/set?status=404");
  Start({5s, 100});
  ASSERT_TRUE(guiThread_.RunUntil([&] { return answer_.has_value(); }));
  ASSERT_TRUE(answer_->failure);
  EXPECT_THROW(std::rethrow_exception(answer_->failure), AppError);
}

TEST_F(BackgroundHttpClientTest, AServerThatNeverAnswersFailsAtTheTimeBound) {
  server_.Control("/_control/set?status=200&body=1&hold=1");
  const auto start = std::chrono::steady_clock::now();
  Start({700ms, 100});
  ASSERT_TRUE(guiThread_.RunUntil([&] { return answer_.has_value(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
  ASSERT_TRUE(answer_->failure);
  EXPECT_EQ(Requests(), 1u);
}

TEST_F(BackgroundHttpClientTest, GoingAwayAbandonsTheRequestAndItsWorkerEndsSoon) {
  server_.Control("/_control/set?status=200&body=1&hold=1");
  Start({60s, 100});
  ASSERT_TRUE(guiThread_.RunUntil([&] { return Requests() == 1; }));
  client_.reset();
  // The worker sees the abandon within about a second and hangs up.
  ASSERT_TRUE(guiThread_.RunUntil([&] { return Closed() == 1; }));
  // And its thread has ended: nothing of it is left running into libcurl's
  // global cleanup at the program's end.
  EXPECT_TRUE(guiThread_.RunUntil([] { return quillbay::CurlWorkersRunning() == 0; }));
  server_.Control("/_control/release");
  guiThread_.RunFor(300ms);
  EXPECT_FALSE(answer_) << "an abandoned answer is never delivered";
}

}  // namespace
