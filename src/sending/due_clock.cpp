#include "sending/due_clock.h"

#include "common/russian_counts.h"

namespace quillbay {
std::string LateNote(std::int64_t seconds) {
  const std::int64_t minutes = std::max<std::int64_t>(1, seconds / 60);
  const std::int64_t hours = minutes / 60;
  const std::int64_t days = hours / 24;
  std::string span;
  if (days > 0) {
    span = Counted(static_cast<double>(days), kDayWord);
    if (hours % 24 > 0) span += " " + Counted(static_cast<double>(hours % 24), kHourWord);
  } else if (hours > 0) {
    span = Counted(static_cast<double>(hours), kHourWord);
    if (minutes % 60 > 0) span += " " + std::to_string(minutes % 60) + " мин";
  } else {
    span = std::to_string(minutes) + " мин";
  }
  return "отправлено с опозданием на " + span;
}

DueLook DueClock::Look(const std::vector<ScheduledPost>& pending, std::int64_t now) {
  DueLook look;
  look.jumped = now - last_ > 2 * tick_;
  // A clock set back leaves nothing due early: only the times decide.
  last_ = now;
  for (const ScheduledPost& post : pending) {
    if (post.state != ScheduledState::kScheduled || post.due > now) continue;
    if (GoesByItself(post, now)) {
      if (!handed_.insert(post.id).second) continue;
      look.sendNow.push_back(post.id);
      if (now - post.due >= kOnTimeSeconds) look.lateNotes[post.id] = LateNote(now - post.due);
    } else if (asked_.insert(post.id).second) {
      look.ask.push_back(post.id);
    }
  }
  return look;
}

}  // namespace quillbay
