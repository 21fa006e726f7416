#include "support/gui_support.h"

#include <glib.h>
#include <wx/app.h>

#include <chrono>
#include <thread>

namespace quillbay::test {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    bool worked = false;
    while (g_main_context_iteration(nullptr, FALSE)) worked = true;
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
    if (!worked) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace quillbay::test
