#pragma once
#include <functional>

namespace quillbay::test {

// Runs the event loop (GTK's main context, wx's pending events and timers)
// until `done` returns true or `timeoutMs` has passed. Returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs the event loop for the given time, for things that must *not* happen.
void PumpFor(int ms);

}  // namespace quillbay::test
