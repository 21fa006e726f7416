#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "adverts/http_client.h"
#include "publishing/history_journal.h"

// The journal's lines and their reading off the GUI thread.
namespace quillbay {

// A post as the journal's list shows it: what the list needs and no more,
// so that a history of many thousands of posts costs little to hold.
struct JournalLine {
  std::int64_t id = 0;
  std::int64_t time = 0;
  std::string title;
  std::string url;
  std::string summary;  // each service's latest outcome, in short
};

// Service names by id; an id without a name is shown as it is.
using ServiceNames = std::map<std::string, std::string, std::less<>>;

// "13.05.2026 14:07" in the computer's time zone.
std::string JournalTime(std::int64_t secondsSince1970);
// What came of a service, in a word or two: "опубликовано", "не удалось"…
std::string_view OutcomeWord(OutcomeState state);
// The outcomes in short, grouped by what came of them, the most telling
// first: "опубликовано: <сеть>, <сеть>; не удалось: <сеть>; открыто: 5
// сервисов". "" when there are none.
std::string JournalSummary(const std::vector<ServiceOutcome>& outcomes, const ServiceNames& names);
// One service's outcome on a line of its own, for the details of a post:
// "<сеть> (@anna@m.example): не удалось 13.05.2026 14:07: сервер не ответил".
std::string JournalDetail(const ServiceOutcome& outcome, const ServiceNames& names);
JournalLine LineOf(const JournalPost& post, const ServiceNames& names);

// What a listing brings to the GUI thread, a page at a time.
struct JournalListing {
  std::vector<JournalLine> lines;  // the page, newest first, after the pages before it
  bool first = false;              // the first page of a listing: what was shown before goes
  bool last = false;               // no page follows
  std::string failure;             // the history could not be read: why, in words for the user
};

// Reads a history file's journal on a thread of its own, through a
// connection of its own, while the GUI thread writes the file. The latest
// request wins: a listing asked for while another is under way ends the
// earlier one, whose pages no longer arrive. Results come back through
// `post`; none arrives once the object is gone.
class JournalReading {
 public:
  JournalReading(std::string historyFile, ServiceNames names, GuiThreadPoster post);
  ~JournalReading();
  JournalReading(const JournalReading&) = delete;
  JournalReading& operator=(const JournalReading&) = delete;

  // Every post that holds `words`: a first page of `firstPage` lines, then
  // pages of `page` lines until all are read.
  void List(std::string words, std::function<void(const JournalListing&)> onPage,
            std::size_t firstPage = 100, std::size_t page = 1000);
  // One post with its outcomes; none when it is not there. `failure` says
  // why it could not be read.
  void Read(
      std::int64_t postId,
      std::function<void(const std::optional<JournalPost>&, const std::string& failure)> then);

 private:
  struct Request;
  void Work();
  // Runs `deliver` on the GUI thread unless the object has gone by then.
  void Deliver(std::function<void()> deliver);

  std::string historyFile_;
  ServiceNames names_;
  GuiThreadPoster post_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // touched on the GUI thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<Request> listing_;  // the latest listing asked for, not begun yet
  std::unique_ptr<Request> reading_;  // the latest post asked for, not begun yet
  std::uint64_t generation_ = 0;      // of the latest listing; an older one stops
  bool stopping_ = false;
  HistoryReader* reader_ = nullptr;  // the worker's, while open: interrupted on stopping
  std::thread thread_;
};

}  // namespace quillbay
