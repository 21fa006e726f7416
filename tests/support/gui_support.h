#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "browser/page_step.h"

class wxWindow;

namespace quillbay::test {

// Runs the event loop (GTK's main context, wx's pending events and timers)
// until `done` returns true or `timeoutMs` has passed. Returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs the event loop for the given time, for things that must *not* happen.
void PumpFor(int ms);

// Saves a picture of a window as the screen shows it, tooltips included, with
// `leftMargin` pixels more on its left, to `file` (ImageMagick's import), for
// the documentation; a failure fails the test.
void SaveShot(wxWindow* window, const std::string& file, int leftMargin = 0);

}  // namespace quillbay::test

namespace quillbay {
class WebKitBrowserHost;
}

namespace quillbay::test {

// A script call failed, or did not answer within its time limit.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs a function body in the program's script world with `request` bound
// to the given text and runs the event loop until it has answered: the
// result as text. Throws ScriptError with the engine's text.
std::string RunScript(WebKitBrowserHost& host, const std::string& body,
                      const std::string& request = {}, int timeoutMs = 10000);

// Sends a page step and runs the event loop until its answer has come.
PageStepAnswer RunStep(WebKitBrowserHost& host, const PageStep& step, int timeoutMs = 15000);

}  // namespace quillbay::test
