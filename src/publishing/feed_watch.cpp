#include "publishing/feed_watch.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <iostream>
#include <set>
#include <utility>

#include "adverts/curl_library.h"
#include "common/app_error.h"
#include "common/russian_counts.h"
#include "reading/page_fill.h"

namespace quillbay {
namespace {

// After "за": "за 1 секунду", "за 10 секунд".
constexpr WordForms kSecondWordAccusative{"секунду", "секунды", "секунд", "секунды"};

std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::int64_t FeedWatch::SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string WatchTimeText(std::int64_t seconds) {
  const std::time_t at = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&at, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
}

FeedWatch::FeedWatch(AsyncHttpClient& client, PostHistory& history, Clock clock,
                     RequestBounds bounds, GuiThreadPoster post)
    : client_(client),
      history_(history),
      clock_(std::move(clock)),
      bounds_(bounds),
      post_(std::move(post)),
      fetcher_(client) {}

FeedWatch::~FeedWatch() { *alive_ = false; }

void FeedWatch::SetBlog(const std::string& blogAddress) {
  if (blogAddress == blog_) return;
  blog_ = blogAddress;
  failures_ = 0;
  nextCheckAt_ = 0;
}

void FeedWatch::BeginAfresh() {
  try {
    if (!blog_.empty()) history_.ForgetWatch(blog_);
  } catch (const AppError& e) {
    // A history that takes nothing keeps what it knew: nothing is announced
    // twice, at worst an entry of the time away is.
    std::cerr << "quillbay: the watched feed: " << e.what() << "\n";
  }
  failures_ = 0;
  nextCheckAt_ = 0;
}

std::chrono::seconds FeedWatch::Wait() const {
  if (failures_ == 0) return kWatchInterval;
  std::chrono::seconds wait = kWatchInterval;
  for (int i = 1; i < failures_ && wait < kWatchLongestWait; ++i) wait *= 2;
  return std::min<std::chrono::seconds>(wait, kWatchLongestWait);
}

bool FeedWatch::CheckIfDue(Done done) {
  if (blog_.empty() || checking_ || clock_() < nextCheckAt_) return false;
  checking_ = true;
  WatchedBlog state;
  state.blog = blog_;
  try {
    if (auto kept = history_.Watched(blog_)) state = std::move(*kept);
  } catch (const AppError& e) {
    std::cerr << "quillbay: the watched feed: " << e.what() << "\n";
  }
  if (!state.feed.empty()) {
    Read(std::move(state), std::move(done));
    return true;
  }
  // The feed is looked for once, as "последние записи" looks for it; then it
  // is read at its own address, conditionally from the second time on.
  std::weak_ptr<bool> alive = alive_;
  fetcher_.FetchFeed(blog_,
                     [this, alive, state, done = std::move(done)](BlogFeedOutcome found) mutable {
                       if (alive.expired()) return;
                       if (!found.failure.empty()) {
                         if (!found.detail.empty())
                           std::cerr << "quillbay: the watched feed: " << found.detail << "\n";
                         WatchOutcome outcome;
                         outcome.failure = std::move(found.failure);
                         Finish(std::move(state), std::move(outcome), {}, done);
                         return;
                       }
                       state.feed = found.feedAddress;
                       Read(std::move(state), std::move(done));
                     });
  return true;
}

void FeedWatch::Read(WatchedBlog state, Done done) {
  std::weak_ptr<bool> alive = alive_;
  const std::string feed = state.feed;
  const CacheValidators since{state.etag, state.lastModified};
  client_.GetIfChanged(
      feed, bounds_, since,
      [this, alive, state = std::move(state), done = std::move(done)](HttpAnswer answer) mutable {
        if (alive.expired()) return;
        Received(std::move(state), answer, done);
      });
}

std::string FeedWatch::RequestFailure(const std::exception_ptr& failure, bool& gone) const {
  const std::string text = FailureText(failure);
  std::cerr << "quillbay: the watched feed: " << text << "\n";
  gone = false;
  if (Contains(text, "imed out") || Contains(text, "timeout") || Contains(text, "Timeout")) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bounds_.time).count();
    return "лента не ответила за " + Counted(static_cast<double>(seconds), kSecondWordAccusative);
  }
  if (Contains(text, "answered")) {
    const std::string status = text.substr(text.rfind(' ') + 1);
    // A feed that is gone is looked for again at the next check.
    gone = status == "404" || status == "410";
    return "лента не открылась: сервер ответил " + status;
  }
  if (Contains(text, "redirect")) return "лента не открылась: слишком много перенаправлений";
  if (Contains(text, "resolve")) return "лента не открылась: сервер с таким именем не найден";
  if (Contains(text, "onnect")) return "лента не открылась: сервер не принимает соединений";
  return "лента не открылась";
}

void FeedWatch::Received(WatchedBlog state, const HttpAnswer& answer, const Done& done) {
  WatchOutcome outcome;
  if (answer.failure) {
    bool gone = false;
    outcome.failure = RequestFailure(answer.failure, gone);
    if (gone) state.feed.clear();
    Finish(std::move(state), std::move(outcome), {}, done);
    return;
  }
  state.etag = answer.validators.etag;
  state.lastModified = answer.validators.lastModified;
  if (answer.notModified) {
    outcome.notModified = true;
    state.read = clock_();
    Finish(std::move(state), std::move(outcome), {}, done);
    return;
  }
  const std::string address = answer.address.empty() ? state.feed : answer.address;
  auto parse = [body = std::make_shared<std::string>(answer.body), address,
                bytes = bounds_.bodyBytes] { return ParseWatchedFeed(*body, address, bytes); };
  std::weak_ptr<bool> alive = alive_;
  auto use = [this, alive, state, done](ParsedFeed parsed) mutable {
    if (!alive.expired()) Digest(std::move(state), std::move(parsed), done);
  };
  // Up to 4 MB of XML take tens of milliseconds to read: off the window's
  // thread when there is a way back to it.
  if (post_ && StartCurlWorker([parse, use, post = post_]() mutable {
        post([use, parsed = parse()]() mutable { use(std::move(parsed)); });
      }))
    return;
  use(parse());
}

FeedWatch::ParsedFeed FeedWatch::ParseWatchedFeed(const std::string& body,
                                                  const std::string& address,
                                                  std::size_t bodyBytes) {
  ParsedFeed parsed;
  try {
    parsed.feed = ReadBlogFeed(body, address, kWatchedEntriesRead);
  } catch (const AppError& refused) {
    parsed.failure = body.size() >= bodyBytes
                         ? "лента больше " + std::to_string(bodyBytes / (1024 * 1024)) +
                               " МБ, и её начало не читается как лента"
                         : std::string(refused.what());
  }
  return parsed;
}

void FeedWatch::Digest(WatchedBlog state, ParsedFeed parsed, const Done& done) {
  WatchOutcome outcome;
  if (!parsed.failure.empty()) {
    outcome.failure = std::move(parsed.failure);
    // Validators of a body that could not be read would keep it unread.
    state.etag.clear();
    state.lastModified.clear();
    Finish(std::move(state), std::move(outcome), {}, done);
    return;
  }
  const BlogFeed& feed = parsed.feed;
  const std::int64_t now = clock_();
  outcome.firstRead = state.read == 0;
  std::set<std::string> known;
  try {
    known = history_.SeenEntryIds(state.blog);
  } catch (const AppError& e) {
    std::cerr << "quillbay: the watched feed: " << e.what() << "\n";
    outcome.failure = "история не читается, и новые записи не объявляются";
    Finish(std::move(state), std::move(outcome), {}, done);
    return;
  }
  state.read = now;
  std::vector<SeenEntry> seen;
  // The feed's posts come newest first, so the first new ones are the ones
  // announced.
  for (const FeedPost& post : feed.posts) {
    if (!known.insert(post.id).second) continue;
    SeenEntry entry{post.id, SeenEntry::State::kKnown, TextsOfFeedPost(post), now};
    if (!outcome.firstRead) {
      const bool announced = outcome.announced.size() < kMostAnnouncedAtOnce;
      entry.state = announced ? SeenEntry::State::kAnnounced : SeenEntry::State::kNotAnnounced;
      (announced ? outcome.announced : outcome.notAnnounced).push_back(post);
    }
    seen.push_back(std::move(entry));
  }
  Finish(std::move(state), std::move(outcome), seen, done);
}

void FeedWatch::Finish(WatchedBlog state, WatchOutcome outcome, const std::vector<SeenEntry>& seen,
                       const Done& done) {
  state.checked = clock_();
  state.error = outcome.failure;
  try {
    history_.KeepFeedCheck(state, seen);
  } catch (const AppError& e) {
    std::cerr << "quillbay: the watched feed: " << e.what() << "\n";
    // Announced without a record, an entry would be announced again after a
    // restart: nothing is announced until the history takes it.
    if (outcome.failure.empty())
      outcome = WatchOutcome{
          false, false, {}, {}, "история не записывается, и новые записи не объявляются"};
  }
  failures_ = outcome.failure.empty() ? 0 : failures_ + 1;
  nextCheckAt_ = state.checked + Wait().count();
  checking_ = false;
  if (done) done(outcome);
}

std::string FeedWatch::Status() const {
  if (blog_.empty()) return "";
  std::optional<WatchedBlog> state;
  try {
    state = history_.Watched(blog_);
  } catch (const AppError&) {
    return "история не читается, и новые записи не объявляются";
  }
  if (!state || state->checked == 0) return "проверок ещё не было";
  std::string status = "последняя проверка: " + WatchTimeText(state->checked);
  if (!state->error.empty()) status += ", ошибка: " + state->error;
  return status;
}

bool WakeNotice::Woke(std::chrono::system_clock::time_point wall,
                      std::chrono::steady_clock::time_point mono, std::chrono::seconds margin) {
  const bool looked = looked_;
  const auto wallGone = wall - wall_;
  const auto monoGone = mono - mono_;
  looked_ = true;
  wall_ = wall;
  mono_ = mono;
  return looked && wallGone - monoGone > margin;
}

}  // namespace quillbay
