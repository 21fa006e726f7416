#include "common/failure_report.h"

#include <cstdio>
#include <utility>

namespace quillbay {
namespace {
FailureReporter& Reporter() {
  static FailureReporter reporter;
  return reporter;
}
}  // namespace

void SetFailureReporter(FailureReporter reporter) { Reporter() = std::move(reporter); }

std::string FailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown failure";
  }
}

void ReportFailureMessage(const std::string& message) {
  if (Reporter()) {
    Reporter()(message);
  } else {
    std::fprintf(stderr, "quillbay: %s\n", message.c_str());
  }
}

void ReportFailure(std::exception_ptr failure) { ReportFailureMessage(FailureMessage(failure)); }

}  // namespace quillbay
