#include "support/gui_support.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

void SaveShot(wxWindow* window, const std::string& file, int leftMargin) {
  PumpFor(300);
  wxRect r = window->GetScreenRect();
  const int left = std::max(0, r.x - leftMargin);
  r.width += r.x - left;
  r.x = left;
  const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                              std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                              std::to_string(r.y) + " '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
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
