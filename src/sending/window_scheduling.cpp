#include "sending/window_scheduling.h"

#include <unistd.h>

#include <climits>

#include "sending/due_sending.h"

namespace quillbay {

std::string SenderBesideProgram() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + "quillbay-send-due";
}

std::optional<std::int64_t> NextTimerTime(PostHistory& history, std::int64_t now) {
  return NextSendingTime(ScheduledPosts(history), now);
}

TimerResult SetSendingTimer(std::optional<std::int64_t> next, CommandRunner& commands) {
  return UpdateSendingTimer(UserUnitFolder(), next, SenderBesideProgram(), commands);
}

}  // namespace quillbay
