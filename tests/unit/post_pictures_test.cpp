// A post's card picture is fetched once and shared: every network's card and
// Bluesky's thumbnail ask for it, and only the first asker's request goes out.
#include "publishing/post_pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "publishing/http_exchange.h"
#include "support/fixture_server.h"
#include "support/png_file.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (const unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// Waits for `done` on this thread, at most 10 s.
template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

class PostPicturesTest : public ::testing::Test {
 protected:
  PostPicturesTest() : pictures_([this] { return now_; }) {}

  std::string Page(const std::string& path) const { return server_.BaseUrl() + path; }

  // The page at `path` naming /picture.png, and the picture, queued in that
  // order; `held`: the page's answer waits for a release.
  void QueuePost(bool held = false) {
    const std::string page = "<html><head><meta property=\"og:image\" content=\"" +
                             Page("/picture.png") + "\"></head></html>";
    server_.Control("/_control/queue?status=200&body=" + test::PercentEncode(page) +
                    (held ? "&hold=1" : ""));
    server_.Control("/_control/queue?status=200&body_hex=" + Hex(test::BlackPng(300, 150)));
  }

  std::size_t Requests(const std::string& target) const {
    const std::string all = server_.Control("/_control/requests");
    const std::string needle = "\"target\":\"" + target + "\"";
    std::size_t n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
      ++n;
    return n;
  }

  // Two askers of one address: the first's request is held at the server
  // until the second waits for it, then let go.
  void AskTwice(std::shared_ptr<const SharedPicture>& first,
                std::shared_ptr<const SharedPicture>& second) {
    const std::string page = Page("/post");
    std::thread one([&] {
      CurlExchanger http;
      first = pictures_.Get(http, page);
    });
    ASSERT_TRUE(WaitFor([&] { return Requests("/post") == 1; })) << "the first asker's request";
    std::thread two([&] {
      CurlExchanger http;
      second = pictures_.Get(http, page);
    });
    const bool waited = WaitFor([&] { return pictures_.Waiting(page) == 1; });
    server_.Control("/_control/release");
    one.join();
    two.join();
    ASSERT_TRUE(waited) << "the second asker never waited for the first's fetch";
  }

  test::FixtureServer server_{"feed_server.py"};
  std::chrono::steady_clock::time_point now_{};
  PostPictures pictures_;
};

TEST_F(PostPicturesTest, TwoAskersOfOnePostMakeOneRequestAndShareThePicture) {
  QueuePost(/*held=*/true);
  std::shared_ptr<const SharedPicture> first, second;
  AskTwice(first, second);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->picture.thumbnail.has_value()) << first->picture.missing;
  EXPECT_EQ(first, second) << "one picture, shared";
  ASSERT_TRUE(first->pixels);
  EXPECT_EQ(first->pixels->width, 300);
  EXPECT_EQ(first->pixels->height, 150);
  EXPECT_EQ(Requests("/post"), 1u);
  EXPECT_EQ(Requests("/picture.png"), 1u);

  // A later asker, Bluesky's post among them, gets it without a request.
  CurlExchanger http;
  EXPECT_EQ(pictures_.Get(http, Page("/post")), first);
  EXPECT_EQ(pictures_.Had(Page("/post")), first);
  EXPECT_EQ(Requests("/post"), 1u);
}

TEST_F(PostPicturesTest, AFailureIsSaidToEveryAskerOfThatFetch) {
  server_.Control("/_control/queue?status=503&hold=1");
  std::shared_ptr<const SharedPicture> first, second;
  AskTwice(first, second);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->picture.thumbnail.has_value());
  EXPECT_FALSE(second->picture.thumbnail.has_value());
  EXPECT_EQ(first->picture.missing, "страница записи не загрузилась");
  EXPECT_EQ(second->picture.missing, "страница записи не загрузилась");
  EXPECT_FALSE(first->pixels);
  EXPECT_EQ(Requests("/post"), 1u);
}

TEST_F(PostPicturesTest, ANewAddressIsFetchedAgainAndAFailureIsAskedAgainAMinuteLater) {
  CurlExchanger http;
  QueuePost();
  const auto first = pictures_.Get(http, Page("/post"));
  ASSERT_TRUE(first->picture.thumbnail.has_value()) << first->picture.missing;

  QueuePost();
  const auto other = pictures_.Get(http, Page("/post?p=2"));
  ASSERT_TRUE(other->picture.thumbnail.has_value()) << other->picture.missing;
  EXPECT_NE(other, first);
  EXPECT_EQ(Requests("/post"), 1u);
  EXPECT_EQ(Requests("/post?p=2"), 1u);
  EXPECT_EQ(Requests("/picture.png"), 2u);

  // The first post's picture is still kept: no request for it.
  EXPECT_EQ(pictures_.Get(http, Page("/post")), first);
  EXPECT_EQ(Requests("/post"), 1u);

  // A page that did not load (the standing answer is a 404) is kept a
  // minute, then asked for again.
  const auto failed = pictures_.Get(http, Page("/down"));
  EXPECT_EQ(failed->picture.missing, "страница записи не загрузилась");
  now_ += std::chrono::seconds(59);
  EXPECT_EQ(pictures_.Get(http, Page("/down")), failed);
  EXPECT_EQ(Requests("/down"), 1u);
  now_ += std::chrono::seconds(2);
  EXPECT_EQ(pictures_.Had(Page("/down")), nullptr);
  pictures_.Get(http, Page("/down"));
  EXPECT_EQ(Requests("/down"), 2u);
}

}  // namespace
}  // namespace quillbay
