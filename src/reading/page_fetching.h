#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adverts/http_client.h"
#include "reading/feed_reading.h"
#include "reading/page_reading.h"

namespace quillbay {

// A web page's request: 5 redirects, 10 s, the first 2 MB; a feed may be
// larger. No cookie is sent with either.
inline constexpr RequestBounds kPostPageBounds{std::chrono::seconds(10), 2 * 1024 * 1024, 5};
inline constexpr RequestBounds kBlogFeedBounds{std::chrono::seconds(10), kFeedBytesRead, 5};
// Of the feeds a blog's page names, as many as are tried; the rest are not.
inline constexpr std::size_t kPageFeedsTried = 4;

// A post's page as fetched and read. `failure` is empty when the page said
// something; otherwise it says why not, as the window's bar shows it (in
// Russian), and `detail` holds the HTTP client's own words for standard
// error when it has any.
struct PostPageOutcome {
  std::string address;  // where the page came from, after redirects
  PostPage page;
  std::string failure;
  std::string detail = {};
};

// A blog's feed as found and read, or why not.
struct BlogFeedOutcome {
  std::string feedAddress;
  BlogFeed feed;
  std::string failure;
  std::string detail = {};
};

// Fetches a post's page with an AsyncHttpClient and reads it. The answers
// come on the thread that asked, never after the fetcher is gone.
class PostPageFetcher {
 public:
  explicit PostPageFetcher(AsyncHttpClient& client);
  ~PostPageFetcher();
  PostPageFetcher(const PostPageFetcher&) = delete;
  PostPageFetcher& operator=(const PostPageFetcher&) = delete;

  void FetchPage(const std::string& address, std::function<void(PostPageOutcome)> done);

  // The blog's feed: `blogAddress` itself when it is a feed, else the first
  // of the feeds its page names (of the first kPageFeedsTried) that answers
  // with one, else the first of the common feed paths of its site that does.
  void FetchFeed(const std::string& blogAddress, std::function<void(BlogFeedOutcome)> done);

 private:
  struct FeedSearch;
  void TryNextFeed(std::shared_ptr<FeedSearch> search);

  AsyncHttpClient& client_;
  std::shared_ptr<bool> alive_;
};

// The site's root of a post's address: "https://blog.example/2024/post" gives
// "https://blog.example/". Empty for anything but an http(s) address.
std::string SiteRoot(const std::string& address);

// Whether a Content-Type names an HTML page (or none at all).
bool IsHtmlContentType(const std::string& contentType);

// The addresses where blog engines put their feeds, on the site of `address`.
std::vector<std::string> CommonFeedAddresses(const std::string& address);

}  // namespace quillbay
