#pragma once
#include <stdexcept>
#include <string>

namespace quillbay {

// A failure that leaves a handler and ends in the standard error box. The
// message is the text shown, in UTF-8, without the closing full stop that the
// box adds.
class AppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of the standard error box for a failure's message: a full stop is
// added when the code of the last character is greater than that of ".", so
// after a letter, a digit, "?" or ":", but not after a blank, "!", "'", ")",
// "," or ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace quillbay
