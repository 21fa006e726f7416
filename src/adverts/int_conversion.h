#pragma once
#include <cstdint>
#include <string>

#include "common/app_error.h"

namespace quillbay {

// A line that is not a whole number.
class NotAnIntegerError : public AppError {
 public:
  using AppError::AppError;
};

// At most this many characters of a line are quoted in the message: the
// message goes into a box that must fit on the screen.
inline constexpr std::size_t kQuotedLineLimit = 40;

// Converts a whole line to a 32-bit signed integer: optional leading spaces,
// an optional sign, then decimal digits, or hexadecimal digits after "$",
// "0x" or "0X", and nothing after them. Anything else throws
// NotAnIntegerError with "'<line>' is not a valid integer value", the line
// decoded from Windows-1251 and cut to kQuotedLineLimit characters followed
// by "…" when it is longer.
std::int32_t StrToInt(const std::string& line);

}  // namespace quillbay
