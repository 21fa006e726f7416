// What any page says of itself for a link card: each text tidy (no blank at
// either end, none doubled, no line breaks), within its length, and whole
// letters wherever the page's own bytes were whole; the picture's address,
// when there is one, a web address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "publishing/link_card.h"
#include "services/share_address.h"

namespace {

using namespace quillbay;
using fuzz::Check;

bool WholeUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

void CheckTidy(const std::string& text, std::size_t most, bool wholeInput) {
  Check(text.size() <= most, "a card's text is within its length");
  Check(text.empty() || (text.front() != ' ' && text.back() != ' '), "no blank at either end");
  Check(text.find("  ") == std::string::npos, "no blank doubled");
  Check(text.find_first_of("\t\r\n") == std::string::npos, "no line break");
  if (wholeInput) Check(WholeUtf8(text), "whole letters from whole letters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  const bool whole = WholeUtf8(html);
  const PageCard card = PageCardOf(html);
  CheckTidy(card.title, 1000, whole);
  CheckTidy(card.description, 1000, whole);
  CheckTidy(card.siteName, 200, whole);
  if (const auto image = OgImageAddress(html, "https://blog.example/2024/post?x=1"))
    Check(IsWebAddress(*image), "the picture's address is a web address");
  return 0;
}
