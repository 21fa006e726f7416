#pragma once
#include <exception>

#include "common/failure_report.h"

namespace quillbay {

// A handler of the toolkit's events or of a part's actions, wrapped so that
// a failure escaping it ends in the standard error box and the program goes
// on: the toolkit's event loop must never see an exception.
template <typename Fn>
auto Guarded(Fn fn) {
  return [fn](auto&&... event) {
    try {
      fn(event...);
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  };
}

}  // namespace quillbay
