#include "reading/page_fetching.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "common/app_error.h"
#include "reading/markup_text.h"

namespace quillbay {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string MediaType(const std::string& contentType) {
  std::string type = Lower(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  while (!type.empty() && type.front() == ' ') type.erase(0, 1);
  return type;
}

std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Why a request failed, as the bar says it: the common cases in words; the
// client's own words (libcurl's, in English) are kept in `detail`.
std::string RequestFailure(const std::exception_ptr& failure, std::string& detail) {
  const std::string text = FailureText(failure);
  detail = text;
  if (text.find("redirect") != std::string::npos)
    return "страница не открылась: слишком много перенаправлений";
  if (text.find("imed out") != std::string::npos || text.find("timeout") != std::string::npos)
    return "страница не ответила за 10 секунд";
  if (text.find("answered") != std::string::npos)
    return "страница не открылась: сервер ответил " + text.substr(text.rfind(' ') + 1);
  if (text.find("resolve") != std::string::npos)
    return "страница не открылась: сервер с таким именем не найден";
  if (text.find("onnect") != std::string::npos)
    return "страница не открылась: сервер не принимает соединений";
  return "страница не открылась";
}

}  // namespace

std::string SiteRoot(const std::string& address) {
  if (!HasWebHost(address)) return {};
  const std::size_t hostStart = address.find("://") + 3;
  const std::size_t hostEnd = address.find_first_of("/?#", hostStart);
  return address.substr(0, hostEnd) + "/";
}

bool IsHtmlContentType(const std::string& contentType) {
  const std::string type = MediaType(contentType);
  return type.empty() || type == "text/html" || type == "application/xhtml+xml";
}

std::vector<std::string> CommonFeedAddresses(const std::string& address) {
  const std::string root = SiteRoot(address);
  if (root.empty()) return {};
  // WordPress, LiveJournal, Blogger and Jekyll, Hugo and the rest; beside the
  // blog's address first (a blog in a folder of its site), then at the root.
  std::vector<std::string> addresses;
  for (const std::string& base : {address, root})
    for (const char* path : {"feed/", "data/rss", "feeds/posts/default", "atom.xml", "feed.xml",
                             "rss.xml", "index.xml", "rss"}) {
      std::string candidate = AbsoluteWebAddress(path, base);
      if (!candidate.empty() &&
          std::find(addresses.begin(), addresses.end(), candidate) == addresses.end())
        addresses.push_back(std::move(candidate));
    }
  return addresses;
}

PostPageFetcher::PostPageFetcher(AsyncHttpClient& client)
    : client_(client), alive_(std::make_shared<bool>(true)) {}

PostPageFetcher::~PostPageFetcher() { *alive_ = false; }

void PostPageFetcher::FetchPage(const std::string& address,
                                std::function<void(PostPageOutcome)> done) {
  std::weak_ptr<bool> alive = alive_;
  client_.Get(address, kPostPageBounds,
              [alive, address, done = std::move(done)](HttpAnswer answer) {
                if (alive.expired()) return;
                PostPageOutcome outcome;
                outcome.address = answer.address.empty() ? address : answer.address;
                if (answer.failure) {
                  outcome.failure = RequestFailure(answer.failure, outcome.detail);
                } else if (!IsHtmlContentType(answer.contentType)) {
                  outcome.failure = "по адресу не страница, а " + MediaType(answer.contentType);
                } else {
                  outcome.page = ReadPostPage(answer.body, answer.contentType, outcome.address);
                  if (!outcome.page.SaysAnything())
                    outcome.failure = "на странице нет ни заголовка, ни описания, ни тегов";
                }
                done(std::move(outcome));
              });
}

struct PostPageFetcher::FeedSearch {
  std::vector<std::string> candidates;  // tried in turn
  std::size_t next = 0;
  bool pageLooked = false;  // the blog's own page has been read for its feeds
  std::function<void(BlogFeedOutcome)> done;
};

void PostPageFetcher::FetchFeed(const std::string& blogAddress,
                                std::function<void(BlogFeedOutcome)> done) {
  auto search = std::make_shared<FeedSearch>();
  search->candidates.push_back(blogAddress);
  search->done = std::move(done);
  TryNextFeed(std::move(search));
}

void PostPageFetcher::TryNextFeed(std::shared_ptr<FeedSearch> search) {
  if (search->next >= search->candidates.size()) {
    BlogFeedOutcome outcome;
    outcome.failure = "у блога не нашлось ленты записей";
    search->done(std::move(outcome));
    return;
  }
  const std::string address = search->candidates[search->next++];
  std::weak_ptr<bool> alive = alive_;
  client_.Get(address, kBlogFeedBounds, [this, alive, address, search](HttpAnswer answer) {
    if (alive.expired()) return;
    const bool first = !search->pageLooked;
    search->pageLooked = true;
    if (answer.failure && first) {
      // The blog's own address does not answer: its site's other addresses
      // would only make the wait longer.
      BlogFeedOutcome outcome;
      outcome.failure = RequestFailure(answer.failure, outcome.detail);
      search->done(std::move(outcome));
      return;
    }
    const auto add = [&search](const std::string& candidate) {
      if (std::find(search->candidates.begin(), search->candidates.end(), candidate) ==
          search->candidates.end())
        search->candidates.push_back(candidate);
    };
    if (!answer.failure) {
      const std::string from = answer.address.empty() ? address : answer.address;
      try {
        BlogFeedOutcome outcome;
        outcome.feed = ReadBlogFeed(answer.body, from);
        outcome.feedAddress = from;
        search->done(std::move(outcome));
        return;
      } catch (const AppError& refused) {
        if (first && !IsHtmlContentType(answer.contentType)) {
          // The address given is a feed (or a file) itself: no other
          // address of its site stands in for it.
          BlogFeedOutcome outcome;
          outcome.failure = std::string("лента не читается: ") + refused.what();
          search->done(std::move(outcome));
          return;
        }
        // The blog's own page: the feeds it names come first, then the
        // common paths of its site. A page may name any number of feeds,
        // each of which may take its 10 s; the blog's own are its first.
        if (first) {
          const std::size_t before = search->candidates.size();
          for (const std::string& feed : ReadPostPage(answer.body, answer.contentType, from).feeds)
            if (search->candidates.size() - before < kPageFeedsTried) add(feed);
        }
      }
    }
    if (first)
      for (const std::string& common : CommonFeedAddresses(address)) add(common);
    TryNextFeed(search);
  });
}

}  // namespace quillbay
