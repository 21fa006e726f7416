#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "publishing/card_picture.h"
#include "publishing/http_exchange.h"
#include "publishing/link_card.h"

// The picture of a post's link card, fetched once for the post and shared
// by everything that shows or sends it: each network's card, and the
// thumbnail a network uploads with its post.
namespace quillbay {

// The widest and tallest a card draws its picture from, in pixels: twice a
// card's width, for a screen at 200 %.
inline constexpr int kCardPixelsSide = 1200;

struct SharedPicture {
  CardPicture picture;                       // the thumbnail, or why there is none
  std::shared_ptr<const CardPixels> pixels;  // decoded for drawing; none without a thumbnail
  PageCard page;  // what the page says of itself, for the cards a server draws
};

// The pictures of the last few posts, by the post's address. Every call
// that may fetch blocks: make it on a worker thread.
class PostPictures {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit PostPictures(Clock clock = &std::chrono::steady_clock::now);
  PostPictures(const PostPictures&) = delete;
  PostPictures& operator=(const PostPictures&) = delete;

  // The picture of the post at `pageUrl`. The first asker fetches it with
  // its own `http` (the page, then its og:image: bounded as FetchThumbnail
  // is); whoever asks while that fetch is under way waits for it and gets
  // the same answer, a failure as well; later askers get what was kept.
  // A fetch that failed is kept for kFailureKept only, so that a page that
  // was down is asked again on a later look. Never null.
  std::shared_ptr<const SharedPicture> Get(HttpExchanger& http, const std::string& pageUrl);

  // What is had for `pageUrl` without fetching: null while none is.
  std::shared_ptr<const SharedPicture> Had(const std::string& pageUrl) const;

  // Askers waiting for the fetch of `pageUrl` under way.
  std::size_t Waiting(const std::string& pageUrl) const;

  static constexpr std::chrono::seconds kFailureKept{60};
  static constexpr std::size_t kPostsKept = 4;
  // An asker never waits for another's fetch longer than this; the fetch
  // itself ends well before (two requests of 10 s each).
  static constexpr std::chrono::seconds kWaitLimit{45};

 private:
  // One fetch of one address; its waiters hold it even when the address
  // leaves the list meanwhile.
  struct Fetch {
    bool done = false;
    std::size_t waiting = 0;
    std::shared_ptr<const SharedPicture> picture;
    std::chrono::steady_clock::time_point doneAt;
  };
  struct Entry {
    std::string url;
    std::shared_ptr<Fetch> fetch;
  };
  std::shared_ptr<Fetch> Found(const std::string& url) const;
  bool Lasting(const Fetch& fetch) const;

  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable fetched_;
  std::vector<Entry> entries_;  // the newest last
};

}  // namespace quillbay
