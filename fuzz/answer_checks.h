#pragma once
// Properties of the texts that the readers of the networks' answers keep for
// display: a notice or a field never receives a control character or a
// reason longer than the readers promise.
#include <string_view>

#include "publishing/answer_fields.h"

namespace quillbay::fuzz {

inline bool IsPrintable(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// A server's reason as a notice may show it.
inline bool IsShownReason(std::string_view text) {
  return text.size() <= kMaxShownReason && IsPrintable(text);
}

}  // namespace quillbay::fuzz
