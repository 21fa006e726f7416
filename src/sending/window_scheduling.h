#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "publishing/post_history.h"
#include "sending/user_timer.h"

// The window's side of the headless sender's timer: set for what the
// history holds after a post was scheduled, cancelled or sent.
namespace quillbay {

// The headless sender installed beside the running program.
std::string SenderBesideProgram();

// When the timer should next start the sender; nullopt when nothing is
// left for it.
std::optional<std::int64_t> NextTimerTime(PostHistory& history, std::int64_t now);
// The timer written for `next` (or removed) in the user's unit folder, for
// the sender beside the program. Blocking (systemctl): off the GUI thread.
TimerResult SetSendingTimer(std::optional<std::int64_t> next, CommandRunner& commands);

}  // namespace quillbay
