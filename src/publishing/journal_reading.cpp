#include "publishing/journal_reading.h"

#include <ctime>
#include <exception>
#include <iostream>
#include <utility>

#include "common/russian_counts.h"

namespace quillbay {
namespace {

constexpr WordForms kServiceWord{"сервис", "сервиса", "сервисов", "сервиса"};

// The order of the summary: what the user most needs to see comes first.
constexpr OutcomeState kSummaryOrder[] = {OutcomeState::kFailed,  OutcomeState::kUncertain,
                                          OutcomeState::kSending, OutcomeState::kPosted,
                                          OutcomeState::kFilled,  OutcomeState::kOpened};

std::string NameOf(std::string_view service, const ServiceNames& names) {
  const auto found = names.find(service);
  return found != names.end() ? found->second : std::string(service);
}

}  // namespace

std::string JournalTime(std::int64_t secondsSince1970) {
  const auto at = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  localtime_r(&at, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
}

std::string_view OutcomeWord(OutcomeState state) {
  switch (state) {
    case OutcomeState::kOpened:
      return "открыто";
    case OutcomeState::kFilled:
      return "заполнено";
    case OutcomeState::kSending:
      return "отправляется";
    case OutcomeState::kPosted:
      return "опубликовано";
    case OutcomeState::kFailed:
      return "не удалось";
    case OutcomeState::kUncertain:
      return "неизвестно, дошло ли";
  }
  return "";
}

std::string JournalSummary(const std::vector<ServiceOutcome>& outcomes, const ServiceNames& names) {
  std::string summary;
  for (const OutcomeState state : kSummaryOrder) {
    std::vector<std::string> of;
    for (const ServiceOutcome& outcome : outcomes)
      if (outcome.state == state) of.push_back(NameOf(outcome.service, names));
    if (of.empty()) continue;
    if (!summary.empty()) summary += "; ";
    summary += std::string(OutcomeWord(state)) + ": ";
    // Many services of one kind (a round of share pages) are counted, not
    // listed, so that the line stays short.
    if (of.size() > 3) {
      summary += Counted(static_cast<double>(of.size()), kServiceWord);
      continue;
    }
    for (std::size_t i = 0; i < of.size(); ++i) summary += (i ? ", " : "") + of[i];
  }
  return summary;
}

std::string JournalDetail(const ServiceOutcome& outcome, const ServiceNames& names) {
  std::string line = NameOf(outcome.service, names);
  if (!outcome.account.empty()) line += " (" + outcome.account + ")";
  line += ": " + std::string(OutcomeWord(outcome.state)) + " " + JournalTime(outcome.time);
  if (outcome.state == OutcomeState::kPosted && !outcome.link.empty()) line += ", " + outcome.link;
  if (!outcome.reason.empty()) line += ": " + outcome.reason;
  if (outcome.state == OutcomeState::kUncertain) line += ". Проверьте ленту, прежде чем повторять.";
  return line;
}

JournalLine LineOf(const JournalPost& post, const ServiceNames& names) {
  return {post.id, post.time, post.texts.title, post.texts.url,
          JournalSummary(post.outcomes, names)};
}

struct JournalReading::Request {
  std::uint64_t generation = 0;
  std::string words;
  std::size_t firstPage = 0;
  std::size_t page = 0;
  std::function<void(const JournalListing&)> onPage;
  std::int64_t postId = 0;
  std::function<void(const std::optional<JournalPost>&, const std::string&)> onPost;
};

JournalReading::JournalReading(std::string historyFile, ServiceNames names, GuiThreadPoster post)
    : historyFile_(std::move(historyFile)), names_(std::move(names)), post_(std::move(post)) {
  thread_ = std::thread([this] { Work(); });
}

JournalReading::~JournalReading() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    if (reader_) reader_->Interrupt();
  }
  wake_.notify_all();
  thread_.join();
}

void JournalReading::List(std::string words, std::function<void(const JournalListing&)> onPage,
                          std::size_t firstPage, std::size_t page) {
  auto request = std::make_unique<Request>();
  request->words = std::move(words);
  request->firstPage = firstPage;
  request->page = page;
  request->onPage = std::move(onPage);
  {
    const std::lock_guard lock(mutex_);
    request->generation = ++generation_;
    listing_ = std::move(request);
  }
  wake_.notify_all();
}

void JournalReading::Read(
    std::int64_t postId,
    std::function<void(const std::optional<JournalPost>&, const std::string& failure)> then) {
  auto request = std::make_unique<Request>();
  request->postId = postId;
  request->onPost = std::move(then);
  {
    const std::lock_guard lock(mutex_);
    reading_ = std::move(request);
  }
  wake_.notify_all();
}

void JournalReading::Deliver(std::function<void()> deliver) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
  post_([alive = std::weak_ptr<bool>(alive_), deliver = std::move(deliver)] {
    if (!alive.expired()) deliver();
  });
}

void JournalReading::Work() {
  std::unique_ptr<HistoryReader> reader;
  std::unique_ptr<Request> listing;  // under way, page by page
  std::optional<JournalCursor> after;
  const auto current = [this](std::uint64_t generation) {
    const std::lock_guard lock(mutex_);
    return !stopping_ && generation == generation_;
  };
  for (;;) {
    std::unique_ptr<Request> reading;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || listing_ || reading_ || listing; });
      if (stopping_) return;
      if (listing_) {
        listing = std::move(listing_);
        after.reset();
      }
      reading = std::move(reading_);
    }
    std::string failure;
    try {
      // Opened on first use and kept: each read is a transaction of its own
      // and sees what the writer last committed.
      if (!reader) {
        auto opened = std::make_unique<HistoryReader>(historyFile_);
        const std::lock_guard lock(mutex_);
        reader_ = opened.get();
        reader = std::move(opened);
      }
      // A post asked for goes before the next page of a listing: the user
      // waits for it.
      if (reading) {
        auto post = reader->Post(reading->postId);
        Deliver([then = std::move(reading->onPost), post = std::move(post)] { then(post, {}); });
        reading.reset();
      }
      if (listing && current(listing->generation)) {
        const bool first = !after;
        const JournalPage page =
            reader->Page({listing->words, after, first ? listing->firstPage : listing->page});
        JournalListing lines;
        lines.first = first;
        lines.last = !page.next;
        for (const JournalPost& post : page.posts) lines.lines.push_back(LineOf(post, names_));
        const std::uint64_t generation = listing->generation;
        Deliver([this, generation, onPage = listing->onPage, lines = std::move(lines)] {
          // A listing asked for after this page was read has its own pages.
          if (generation == generation_) onPage(lines);
        });
        after = page.next;
        if (!page.next) listing.reset();
      } else {
        listing.reset();
      }
    } catch (const std::exception& e) {
      {
        // Interrupted on the way out: nothing went wrong.
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      std::cerr << historyFile_ << ": " << e.what() << '\n';
      failure = "Журнал не прочитан: файл истории не открывается для чтения (" + historyFile_ +
                "). Закройте журнал и откройте его снова; если не поможет, перезапустите "
                "программу.";
      // Opened anew at the next request: the file may have been replaced.
      {
        const std::lock_guard lock(mutex_);
        reader_ = nullptr;
      }
      reader.reset();
    }
    if (!failure.empty()) {
      if (reading)
        Deliver([then = std::move(reading->onPost), failure] { then(std::nullopt, failure); });
      if (listing) {
        JournalListing failed;
        failed.first = !after;
        failed.last = true;
        failed.failure = failure;
        const std::uint64_t generation = listing->generation;
        Deliver([this, generation, onPage = listing->onPage, failed = std::move(failed)] {
          if (generation == generation_) onPage(failed);
        });
        listing.reset();
      }
    }
  }
}

}  // namespace quillbay
