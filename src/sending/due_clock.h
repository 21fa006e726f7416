#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "publishing/scheduled_posts.h"

// The window's clock for the posts the program keeps: each time its timer
// fires it says what to send now and what to ask about, from the wall clock
// and the last time it looked. A computer that slept skips the timer's
// ticks, so the wall clock, not the count of ticks, decides: on waking, what
// fell due meanwhile is sent at once with a note of how late it is, and what
// is later than its allowance is listed for the user.
namespace quillbay {

struct DueLook {
  std::vector<std::int64_t> sendNow;
  // Of those, the ones sent late: "отправлено с опозданием на 7 мин".
  std::map<std::int64_t, std::string> lateNotes;
  // Later than their allowance and asking: for the notice, each once.
  std::vector<std::int64_t> ask;
  // The clock moved on by far more than a tick since the last look (a
  // sleep, or the clock set forward).
  bool jumped = false;
};

// Less than this after its time is on time: the timer's tick and the
// claim take a few seconds.
inline constexpr std::int64_t kOnTimeSeconds = 60;

// A post's lateness as the journal writes it: "отправлено с опозданием на 7
// мин", "… на 2 часа 5 мин", "… на 1 день 3 часа".
std::string LateNote(std::int64_t seconds);

class DueClock {
 public:
  DueClock(std::chrono::seconds tick, std::int64_t now) : tick_(tick.count()), last_(now) {}

  // What `pending` (the history's waiting posts) asks at `now`. A post is
  // handed out to be sent once; the claim in the history still decides
  // whether the window or the sender sends it.
  DueLook Look(const std::vector<ScheduledPost>& pending, std::int64_t now);

 private:
  std::int64_t tick_;
  std::int64_t last_;
  std::set<std::int64_t> handed_;
  std::set<std::int64_t> asked_;
};

}  // namespace quillbay
