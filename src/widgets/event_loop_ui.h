#pragma once
#include <functional>
#include <memory>

#include "adverts/advert_feed.h"

namespace quillbay {

// The GUI thread's event loop as the core's parts use it: tasks handed over
// from other threads, and timers.

// Runs `task` on the GUI thread from its event loop; callable from any
// thread.
void PostToGuiThread(std::function<void()> task);

// A timer of the window toolkit. A failure that escapes its tick ends in the
// standard error box.
std::unique_ptr<RepeatingTimer> MakeGuiTimer();

}  // namespace quillbay
