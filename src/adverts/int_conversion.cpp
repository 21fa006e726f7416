#include "adverts/int_conversion.h"

#include <limits>

#include "common/cp1251.h"

namespace quillbay {
namespace {

[[noreturn]] void NotAnInteger(const std::string& line) {
  // Windows-1251 has one byte per character.
  const bool cut = line.size() > kQuotedLineLimit;
  const std::string quoted = Cp1251ToUtf8(line.substr(0, kQuotedLineLimit)) + (cut ? "…" : "");
  throw NotAnIntegerError("'" + quoted + "' is not a valid integer value");
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::int32_t StrToInt(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    i += 1;
  } else if (line.compare(i, 2, "0x") == 0 || line.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  }
  if (i == line.size()) NotAnInteger(line);

  // The magnitude of the smallest value is one more than that of the
  // largest; checking against it digit by digit keeps any run of digits from
  // overflowing.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < line.size(); ++i) {
    const int digit = DigitValue(line[i], base);
    if (digit < 0) NotAnInteger(line);
    magnitude = magnitude * base + digit;
    if (magnitude > limit) NotAnInteger(line);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace quillbay
