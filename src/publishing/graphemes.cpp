#include "publishing/graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace quillbay {
namespace {

struct BreakIteratorDeleter {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// UTF-16 of the text (ill-formed bytes become U+FFFD) and, for every UTF-16
// unit, the UTF-8 offset it starts at, so that breaks map back to bytes.
struct Utf16Text {
  std::vector<UChar> units;
  std::vector<std::size_t> byteOffsets;  // one per unit, and one past the end
};

Utf16Text ToUtf16(std::string_view utf8) {
  Utf16Text out;
  out.units.reserve(utf8.size());
  out.byteOffsets.reserve(utf8.size() + 1);
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    UChar32 c = 0;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(utf8.data()), pos,
                    static_cast<int32_t>(utf8.size()), c);
    i = static_cast<std::size_t>(pos);
    if (U_IS_BMP(c)) {
      out.units.push_back(static_cast<UChar>(c));
      out.byteOffsets.push_back(start);
    } else {
      out.units.push_back(U16_LEAD(c));
      out.units.push_back(U16_TRAIL(c));
      out.byteOffsets.push_back(start);
      out.byteOffsets.push_back(start);
    }
  }
  out.byteOffsets.push_back(utf8.size());
  return out;
}

// Calls `each` with the UTF-8 end of every grapheme in order; stops when it
// returns false. Without a break iterator (ICU's data missing) every code
// point counts, which never undercounts a text.
template <typename Each>
void ForEachGraphemeEnd(std::string_view utf8, Each each) {
  if (utf8.empty()) return;
  const Utf16Text text = ToUtf16(utf8);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorDeleter> it(ubrk_open(
      UBRK_CHARACTER, "", text.units.data(), static_cast<int32_t>(text.units.size()), &status));
  if (U_FAILURE(status) || !it) {
    for (std::size_t u = 1; u <= text.units.size(); ++u)
      if (u == text.units.size() || text.byteOffsets[u] != text.byteOffsets[u - 1])
        if (!each(text.byteOffsets[u])) return;
    return;
  }
  ubrk_first(it.get());
  for (int32_t end = ubrk_next(it.get()); end != UBRK_DONE; end = ubrk_next(it.get()))
    if (!each(text.byteOffsets[static_cast<std::size_t>(end)])) return;
}

}  // namespace

std::size_t GraphemeCount(std::string_view utf8) {
  std::size_t count = 0;
  ForEachGraphemeEnd(utf8, [&count](std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::vector<std::size_t> BreakOffsets(std::string_view utf8, TextBreak kind) {
  std::vector<std::size_t> offsets;
  if (kind == TextBreak::kGrapheme) {
    ForEachGraphemeEnd(utf8, [&offsets](std::size_t end) {
      offsets.push_back(end);
      return true;
    });
    return offsets;
  }
  if (utf8.empty()) return offsets;
  const Utf16Text text = ToUtf16(utf8);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorDeleter> it(
      ubrk_open(kind == TextBreak::kLine ? UBRK_LINE : UBRK_SENTENCE, "ru", text.units.data(),
                static_cast<int32_t>(text.units.size()), &status));
  // Without ICU's data there are no such breaks to offer: only the end.
  if (U_FAILURE(status) || !it) return {utf8.size()};
  ubrk_first(it.get());
  for (int32_t end = ubrk_next(it.get()); end != UBRK_DONE; end = ubrk_next(it.get()))
    offsets.push_back(text.byteOffsets[static_cast<std::size_t>(end)]);
  return offsets;
}

std::string FirstGraphemes(std::string_view utf8, std::size_t count) {
  std::size_t kept = 0, end = 0;
  if (count == 0) return {};
  ForEachGraphemeEnd(utf8, [&](std::size_t graphemeEnd) {
    end = graphemeEnd;
    return ++kept < count;
  });
  return std::string(utf8.substr(0, end));
}

}  // namespace quillbay
