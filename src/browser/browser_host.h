#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browser/page_step.h"

namespace quillbay {

// The browser's report of a navigation of the page, never of a frame inside
// it: an internal address before anything loads, a web address as its load
// starts. The handler may rewrite `address` and set `cancel` to stop the
// navigation; the page on show then stays.
using BeforeNavigateHandler = std::function<void(std::string& address, bool& cancel)>;

// The operations of the embedded browser that the program uses.
class BrowserHost {
 public:
  virtual ~BrowserHost() = default;

  // Asks the browser to load an address; returns once the request is taken.
  virtual void Navigate(const std::string& address) = 0;

  // Replaces what the browser shows with `html`. Not reported as a
  // navigation; a relative link "P2" in the written page is reported as
  // "about:blankP2".
  virtual void WriteDocument(const std::string& html) = 0;

  // Sends a fill step to the page on show as one script call and returns at
  // once; `done` is called later on the GUI thread, from the event loop,
  // with the page's answer. The step belongs to the page it was sent to: when
  // another main-frame load or a navigation of the program's comes first,
  // `done` gets a dropped answer soon after, and a late answer of the page
  // is thrown away.
  virtual void RunPageStep(const PageStep& step, PageStepDone done) = 0;

  // Changes with every main-frame load, every page written and every
  // navigation the program asks for: work bound to the page on show keeps
  // the value it started with and stops when it has changed.
  virtual std::uint64_t PageSerial() const = 0;

  // Installs the one handler of the before-navigate report.
  virtual void SetBeforeNavigate(BeforeNavigateHandler handler) = 0;
};

}  // namespace quillbay
