#pragma once
#include <cstdint>
#include <string>

namespace quillbay {

// Converts a whole line to a 32-bit signed integer: optional leading spaces,
// an optional sign, then decimal digits, or hexadecimal digits after "$",
// "0x" or "0X", and nothing after them. Anything else throws AppError with
// "'<line>' is not a valid integer value", the line decoded from
// Windows-1251.
std::int32_t StrToInt(const std::string& line);

}  // namespace quillbay
