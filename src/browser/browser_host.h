#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/app_error.h"

namespace quillbay {

// An argument of a late-bound DOM call: a text or a 32-bit integer.
using DomValue = std::variant<std::string, std::int32_t>;

// One late-bound step, applied to the object that the previous step produced.
// The first step of a chain applies to the browser's own object, whose member
// "document" is the current document. Member names are resolved regardless of
// case ("getelementsbyname" finds getElementsByName).
struct DomStep {
  enum class Kind {
    kGet,   // read a property (or call a method without arguments)
    kCall,  // call a method with `args`
    kPut,   // write a property with args[0]; ends the chain
  };
  Kind kind;
  std::string member;
  std::vector<DomValue> args;
};

// A DOM step that cannot be resolved, or that is applied to a missing element,
// raises this with the engine's own error text.
class DomError : public AppError {
 public:
  using AppError::AppError;
};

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

  // Runs a chain of late-bound DOM calls on the current document and waits
  // for it. Throws DomError when a step fails.
  virtual void InvokeDom(const std::vector<DomStep>& chain) = 0;

  // Installs the one handler of the before-navigate report.
  virtual void SetBeforeNavigate(BeforeNavigateHandler handler) = 0;
};

}  // namespace quillbay
