#pragma once
// Properties every text the page and feed readers hand out must have, so that
// a field never receives broken UTF-8, stray blanks or an address off the web.
#include <string>
#include <string_view>

#include "fuzz_check.h"

namespace quillbay::fuzz {

inline bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    if (c >= 0xC2 && c <= 0xDF)
      more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      more = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      more = 3;
    else if (c >= 0x80)
      return false;
    if (i + more >= text.size() && more > 0) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Valid UTF-8, no blank at either end, no two blanks running, no tab or line
// break.
inline void CheckFieldText(std::string_view text, const char* what) {
  Check(IsValidUtf8(text), what);
  Check(text.empty() || (text.front() != ' ' && text.back() != ' '), what);
  Check(text.find("  ") == std::string_view::npos, what);
  Check(text.find_first_of("\t\r\n") == std::string_view::npos, what);
}

inline void CheckWebAddress(std::string_view address, const char* what) {
  if (address.empty()) return;
  std::string scheme(address.substr(0, address.find(':')));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  Check(scheme == "http" || scheme == "https", what);
  Check(address.substr(scheme.size(), 3) == "://" && address.size() > scheme.size() + 3, what);
  for (const char c : address) Check(static_cast<unsigned char>(c) > 0x20 && c != 0x7F, what);
}

}  // namespace quillbay::fuzz
