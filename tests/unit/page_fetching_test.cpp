/*
 * Fetches blog pages and feeds with a real HTTP client from a local fixture server, and checks the
 * texts, the failure reasons and the requests that result. The fixture's helpers start a fetch,
 * then run the task queue until the callback has delivered its outcome on the test's thread. An
 * empty failure means success; otherwise it holds the Russian sentence meant for the user. Tests
 * about what must not be requested read the server's log, since the outcome alone cannot show it.
 */
#include "reading/page_fetching.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "adverts/background_http_client.h"
#include "support/fixture_server.h"
#include "support/post_page_cases.h"
#include "support/refusing_port.h"
#include "support/task_queue.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

using namespace std::chrono_literals;
using test::FixtureServer;
using test::PostPageCase;
using test::TaskQueue;
using test::WithSite;

// A real client against the fixture server, answers run on the test's thread.
class PageFetchingTest : public ::testing::Test {
 protected:
  // Turns the asynchronous fetch into a plain call: the callback fills the local optional while
  // RunUntil runs the queue. After a timeout an empty outcome is returned, so the test goes on to
  // failed checks and does not read an empty optional. The 20 s leave room for the fetcher's own
  // limit of 10.
  PostPageOutcome Page(const std::string& path) {
    std::optional<PostPageOutcome> outcome;
    fetcher_.FetchPage(server_.BaseUrl() + path,
                       [&outcome](PostPageOutcome o) { outcome = std::move(o); });
    // The queue has not run yet, so an outcome here would mean that the callback was called from
    // inside FetchPage.
    EXPECT_FALSE(outcome) << "the caller is not kept waiting";
    EXPECT_TRUE(guiThread_.RunUntil([&] { return outcome.has_value(); }, 20s)) << path;
    return outcome.value_or(PostPageOutcome{});
  }

  // Waits longer than Page because one feed look-up can take several requests in turn: the page,
  // the feeds it names, then the common paths.
  BlogFeedOutcome Feed(const std::string& path) {
    std::optional<BlogFeedOutcome> outcome;
    fetcher_.FetchFeed(server_.BaseUrl() + path,
                       [&outcome](BlogFeedOutcome o) { outcome = std::move(o); });
    EXPECT_TRUE(guiThread_.RunUntil([&] { return outcome.has_value(); }, 30s)) << path;
    return outcome.value_or(BlogFeedOutcome{});
  }

  std::string Requests() const { return server_.Control("/_control/requests"); }

  // The order of these members matters: the client posts to the queue and the fetcher uses the
  // client. Destruction runs backwards, so the fetcher and the client are gone before the queue
  // they deliver to.
  FixtureServer server_{"post_pages_server.py"};
  TaskQueue guiThread_;
  BackgroundHttpClient client_{guiThread_.Poster()};
  PostPageFetcher fetcher_{client_};
};

// WithParamInterface adds only the parameter. TestWithParam derives from ::testing::Test itself,
// and beside PageFetchingTest it would give the class two Test bases.
class ServedPostPage : public PageFetchingTest,
                       public ::testing::WithParamInterface<PostPageCase> {};

TEST_P(ServedPostPage, GivesExactlyTheExpectedTextsOrTheBarsReason) {
  const PostPageCase& c = GetParam();
  const PostPageOutcome outcome =
      Page(std::string("/2024/") + c.file + "?type=" + test::PercentEncode(c.contentType));
  // The server's address is known only at run time, so WithSite puts it into the expected
  // addresses of each case.
  const std::string site = server_.BaseUrl();
  EXPECT_EQ(outcome.page.title, c.title);
  EXPECT_EQ(outcome.page.description, c.description);
  EXPECT_EQ(JoinTags(outcome.page.tags), c.tags);
  EXPECT_EQ(outcome.page.image, WithSite(c.image, site));
  EXPECT_EQ(outcome.page.canonical, WithSite(c.canonical, site));
  // Only the title, the description and the tags count: a page with just a picture or a canonical
  // address still ends with the failure.
  const bool saysAnything = *c.title != '\0' || *c.description != '\0' || *c.tags != '\0';
  EXPECT_EQ(outcome.failure,
            saysAnything ? "" : "на странице нет ни заголовка, ни описания, ни тегов");
}

INSTANTIATE_TEST_SUITE_P(Pages, ServedPostPage, ::testing::ValuesIn(test::kPostPageCases),
                         [](const auto& info) { return test::CaseName(info.param.file); });

TEST_F(PageFetchingTest, OfAFiftyMegabytePageOnlyTheFirstTwoAreRead) {
  const PostPageOutcome outcome = Page("/huge");
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.page.title, "Очень длинная запись");
  EXPECT_EQ(outcome.page.description, "Пятьдесят мегабайт текста.");
  // The server learns that the client hung up once its socket's buffers are
  // full; far less than the whole page has left it by then.
  std::size_t sent = 0;
  // Zero is taken to mean that the server has no figure yet, so it is asked again until one
  // appears.
  ASSERT_TRUE(guiThread_.RunUntil([&] {
    sent = std::stoul(server_.Control("/_control/huge_sent"));
    return sent > 0;
  }));
  // The bound is loose on purpose: what fills the socket buffers counts as sent although the
  // client never reads it. 20 MiB is still under half of the page.
  EXPECT_LT(sent, 20u * 1024 * 1024);
}

TEST_F(PageFetchingTest, FiveRedirectsAreFollowedWithoutCookiesAndSixAreTooMany) {
  const PostPageOutcome five = Page("/redirect/5/2024/open-graph.html");
  EXPECT_EQ(five.failure, "");
  EXPECT_EQ(five.page.title, "Как мы сажали томаты");
  EXPECT_EQ(five.address, server_.BaseUrl() + "/2024/open-graph.html");

  const PostPageOutcome six = Page("/redirect/6/2024/open-graph.html");
  EXPECT_EQ(six.failure, "страница не открылась: слишком много перенаправлений");
  EXPECT_EQ(six.page.title, "");

  const std::string requests = Requests();
  // Five redirects take five requests before the page's own. With six, the first address and five
  // followed ones make six requests, and the redirect in the last answer is not followed. That
  // gives 5 + 6 + 1 = 12 requests in all, the number the program's name is counted against below.
  EXPECT_EQ(test::CountOf(requests, "\"path\": \"/redirect/"), 5u + 6u);
  EXPECT_EQ(test::CountOf(requests, "\"path\": \"/2024/open-graph.html\""), 1u);
  EXPECT_EQ(test::CountOf(requests, "\"Cookie\""), 0u) << requests;
  EXPECT_EQ(test::CountOf(requests, "Quillbay"), 12u) << "every request names the program";
}

TEST_F(PageFetchingTest, APageThatNeverAnswersEndsAtTenSeconds) {
  const auto start = std::chrono::steady_clock::now();
  const PostPageOutcome outcome = Page("/silent");
  // The lower bound shows that the fetch really waited and did not fail at once, with a second of
  // slack for timers. The upper bound is the 20 s that Page allows.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 9s);
  EXPECT_EQ(outcome.failure, "страница не ответила за 10 секунд");
  EXPECT_FALSE(outcome.page.SaysAnything());
}

TEST_F(PageFetchingTest, APictureIsNoPage) {
  const PostPageOutcome outcome = Page("/image.png");
  EXPECT_EQ(outcome.failure, "по адресу не страница, а image/png");
  EXPECT_FALSE(outcome.page.SaysAnything());
  EXPECT_EQ(Page("/missing").failure, "страница не открылась: сервер ответил 404");
}

// The feed's address must be where the fetch ended, not what was asked for:
// /redirect/2/feeds/rss2.xml has to be reported as /feeds/rss2.xml.
TEST_F(PageFetchingTest, TheFeedIsFoundByItsLinkByACommonPathOrGivenItself) {
  struct Case {
    const char* path;
    const char* feedPath;
    const char* firstTitle;
  } const cases[] = {
      {"/blog/", "/feeds/atom.xml", "Рецепт борща"},
      {"/lj/", "/lj/data/rss", "Байкал зимой"},
      {"/feeds/rdf.xml", "/feeds/rdf.xml", "Вторая"},
      {"/redirect/2/feeds/rss2.xml", "/feeds/rss2.xml", "Как мы сажали томаты"},
  };
  for (const Case& c : cases) {
    const BlogFeedOutcome outcome = Feed(c.path);
    EXPECT_EQ(outcome.failure, "") << c.path;
    EXPECT_EQ(outcome.feedAddress, server_.BaseUrl() + c.feedPath) << c.path;
    // Must stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(outcome.feed.posts.empty()) << c.path;
    EXPECT_EQ(outcome.feed.posts.front().title, c.firstTitle) << c.path;
  }
}

TEST_F(PageFetchingTest, AFeedWithEntitiesOrNoFeedAtAllIsSaidSo) {
  const BlogFeedOutcome xxe = Feed("/feeds/xxe.xml");
  EXPECT_NE(xxe.failure.find("сущности"), std::string::npos) << xxe.failure;
  EXPECT_TRUE(xxe.feed.posts.empty());
  // This page opens but leads to no feed, while the next one does not open at all; the second must
  // give the page's own reason and not claim that the blog has no feed.
  const BlogFeedOutcome none = Feed("/2024/nothing.html");
  EXPECT_EQ(none.failure, "у блога не нашлось ленты записей");
  const BlogFeedOutcome silent = Feed("/missing-blog");
  EXPECT_EQ(silent.failure, "страница не открылась: сервер ответил 404");
}

// Each feed a page names may take 10 s: of ten, the first four are asked
// for and the rest, a real feed among them, never.
TEST_F(PageFetchingTest, OfTheFeedsAPageNamesOnlyTheFirstFourAreTried) {
  const BlogFeedOutcome outcome = Feed("/many-feeds/");
  EXPECT_EQ(outcome.failure, "у блога не нашлось ленты записей");
  const std::string requests = Requests();
  // Shows that the log holds paths in this form; otherwise the checks for absent requests below
  // would pass on any log.
  ASSERT_NE(requests.find(R"("path": "/many-feeds/")"), std::string::npos) << requests;
  for (int n = 1; n <= 10; ++n) {
    const std::string feed = "\"/many-feeds/" + std::to_string(n) + ".xml\"";
    EXPECT_EQ(requests.find(feed) != std::string::npos, n <= 4) << feed << " in " << requests;
  }
  EXPECT_EQ(requests.find("/feeds/rss2.xml"), std::string::npos) << requests;
  // The common paths of the site come after the four, as for any blog.
  EXPECT_NE(requests.find(R"("path": "/many-feeds/feed/")"), std::string::npos) << requests;
}

// A server that is not there: the bar says so in Russian, and the client's
// own words (English) are kept apart for standard error.
TEST_F(PageFetchingTest, AServerThatTakesNoConnectionIsSaidInRussian) {
  // Has to live until both fetches are over, as the address is taken from it.
  const test::RefusingPort refusing;
  const std::string closed = refusing.Address() + "/post";
  std::optional<PostPageOutcome> page;
  fetcher_.FetchPage(closed, [&page](PostPageOutcome o) { page = std::move(o); });
  ASSERT_TRUE(guiThread_.RunUntil([&] { return page.has_value(); }, 20s));
  EXPECT_EQ(page->failure, "страница не открылась: сервер не принимает соединений");
  EXPECT_FALSE(page->detail.empty());
  std::optional<BlogFeedOutcome> feed;
  fetcher_.FetchFeed(closed, [&feed](BlogFeedOutcome o) { feed = std::move(o); });
  ASSERT_TRUE(guiThread_.RunUntil([&] { return feed.has_value(); }, 20s));
  EXPECT_EQ(feed->failure, page->failure);
  // libcurl's own words, which also give the milliseconds it tried for.
  EXPECT_FALSE(feed->detail.empty());
  // The detail must hold the client's words alone, without the Russian sentence from failure mixed
  // in.
  EXPECT_EQ(feed->detail.find("страница"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
