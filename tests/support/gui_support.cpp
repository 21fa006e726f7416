#include "support/gui_support.h"

#include <glib.h>
#include <wx/app.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "browser/webkit_browser_host_ui.h"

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

std::string RunScript(WebKitBrowserHost& host, const std::string& body, const std::string& request,
                      int timeoutMs) {
  // Shared with the callback, which may come after this has given up.
  auto result = std::make_shared<std::optional<WebKitBrowserHost::ScriptResult>>();
  host.CallScript(body, request,
                  [result](const WebKitBrowserHost::ScriptResult& r) { *result = r; });
  if (!PumpUntil([&] { return result->has_value(); }, timeoutMs))
    throw ScriptError("The page did not answer the script call in time");
  if ((*result)->failed) throw ScriptError((*result)->text);
  return (*result)->text;
}

PageStepAnswer RunStep(WebKitBrowserHost& host, const PageStep& step, int timeoutMs) {
  auto answer = std::make_shared<std::optional<PageStepAnswer>>();
  host.RunPageStep(step, [answer](const PageStepAnswer& a) { *answer = a; });
  if (!PumpUntil([&] { return answer->has_value(); }, timeoutMs))
    throw ScriptError("The page step got no answer");
  return **answer;
}

}  // namespace quillbay::test
