#include "publishing/post_pictures.h"

#include <algorithm>
#include <utility>

#include "publishing/link_card.h"

namespace quillbay {

PostPictures::PostPictures(Clock clock) : clock_(std::move(clock)) {}

std::shared_ptr<PostPictures::Fetch> PostPictures::Found(const std::string& url) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.url == url; });
  return it == entries_.end() ? nullptr : it->fetch;
}

bool PostPictures::Lasting(const Fetch& fetch) const {
  return fetch.done && (fetch.picture->picture.thumbnail || clock_() - fetch.doneAt < kFailureKept);
}

std::shared_ptr<const SharedPicture> PostPictures::Get(HttpExchanger& http,
                                                       const std::string& pageUrl) {
  std::unique_lock lock(mutex_);
  std::shared_ptr<Fetch> fetch = Found(pageUrl);
  if (fetch && !fetch->done) {
    ++fetch->waiting;
    const bool done = fetched_.wait_for(lock, kWaitLimit, [&] { return fetch->done; });
    --fetch->waiting;
    if (done) return fetch->picture;
    auto late = std::make_shared<SharedPicture>();
    late->picture.missing = "она не загрузилась вовремя";
    return late;
  }
  if (fetch && Lasting(*fetch)) return fetch->picture;

  std::erase_if(entries_, [&](const Entry& entry) { return entry.url == pageUrl; });
  // The oldest post whose fetch is over makes room.
  if (entries_.size() >= kPostsKept) {
    const auto oldest = std::find_if(entries_.begin(), entries_.end(),
                                     [](const Entry& entry) { return entry.fetch->done; });
    if (oldest != entries_.end()) entries_.erase(oldest);
  }
  fetch = std::make_shared<Fetch>();
  entries_.push_back({pageUrl, fetch});
  lock.unlock();

  auto made = std::make_shared<SharedPicture>();
  made->picture = FetchThumbnail(http, pageUrl, &made->page);
  if (made->picture.thumbnail)
    if (auto pixels = ThumbnailPixels(*made->picture.thumbnail, kCardPixelsSide))
      made->pixels = std::make_shared<const CardPixels>(std::move(*pixels));

  lock.lock();
  fetch->picture = made;
  fetch->doneAt = clock_();
  fetch->done = true;
  lock.unlock();
  fetched_.notify_all();
  return made;
}

std::shared_ptr<const SharedPicture> PostPictures::Had(const std::string& pageUrl) const {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Fetch> fetch = Found(pageUrl);
  return fetch && Lasting(*fetch) ? fetch->picture : nullptr;
}

std::size_t PostPictures::Waiting(const std::string& pageUrl) const {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Fetch> fetch = Found(pageUrl);
  return fetch ? fetch->waiting : 0;
}

}  // namespace quillbay
