/*
 * Compares, replaces and splits text byte by byte. Replacement tries the comparison at each
 * position it reaches and jumps past a match; line splitting uses neither.
 */
#include "common/text.h"

#include <cctype>

namespace quillbay {

bool EqualIgnoreCaseAt(std::string_view text, std::size_t pos, std::string_view pattern) {
  // The order matters: with pos past the end, the unsigned subtraction would wrap around to a huge
  // length.
  if (pos > text.size() || text.size() - pos < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[pos + i]);
    const auto b = static_cast<unsigned char>(pattern[i]);
    if (a == b) continue;
    // Bytes from 0x80 up must match exactly, so no locale's tolower can alter parts of UTF-8
    // characters.
    if (a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b)) continue;
    return false;
  }
  return true;
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
  // An empty pattern would match without moving i, and the loop would never end.
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (EqualIgnoreCaseAt(text, i, pattern)) {
      out += replacement;
      i += pattern.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a\r\n\nb" gives
      // "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // Text that stops right after a line end adds no empty last line: "a\n" gives just "a".
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace quillbay
