#pragma once
#include <exception>
#include <functional>
#include <string>

namespace quillbay {

// Where a failure that escapes a handler ends. The application installs the
// standard error box here; until then failures go to standard error. Code that
// runs inside C callbacks of GTK or WebKit must catch everything and call
// ReportFailure, since no exception may cross those callbacks.
using FailureReporter = std::function<void(const std::string& message)>;

void SetFailureReporter(FailureReporter reporter);
void ReportFailure(std::exception_ptr failure);
void ReportFailureMessage(const std::string& message);

// The message of a failure, as the error box shows it (before its full stop).
std::string FailureMessage(std::exception_ptr failure);

}  // namespace quillbay
