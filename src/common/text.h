#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// Replaces every occurrence of `pattern` in `text`, scanning left to right
// without overlap and without looking into inserted text. ASCII letters match
// regardless of case (the patterns this program uses are ASCII).
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement);

// True when `pattern` stands in `text` at `pos`, ASCII letters compared
// regardless of case. False when `pos` is past the end of `text`.
bool EqualIgnoreCaseAt(std::string_view text, std::size_t pos, std::string_view pattern);

// True when `text` begins with `prefix`, ASCII letters compared regardless of
// case (schemes, "mailto:").
inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return EqualIgnoreCaseAt(text, 0, prefix);
}

// Splits text into lines: a line ends at CR LF, a lone CR or a lone LF. A
// NUL character ends the text. A final line without a line end is kept; an
// empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace quillbay
