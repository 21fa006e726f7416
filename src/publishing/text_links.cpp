#include "publishing/text_links.h"

#include <algorithm>

namespace quillbay {
namespace {

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         (static_cast<unsigned char>(c) >= 0x80);
}

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The end of the word starting at `start`: the next blank, less closing
// punctuation.
std::size_t WordEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  while (end > start &&
         std::string_view(".,:;!?\"')]").find(text[end - 1]) != std::string_view::npos)
    --end;
  return end;
}

std::size_t SchemeLength(std::string_view text, std::size_t at) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (text.size() - at <= scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i) {
      char c = text[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same) return scheme.size();
  }
  return 0;
}

}  // namespace

std::vector<TextSpan> WebAddressesIn(std::string_view text) {
  std::vector<TextSpan> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t scheme = SchemeLength(text, at);
    if (scheme == 0 || (at > 0 && IsWordByte(text[at - 1]))) {
      ++at;
      continue;
    }
    const std::size_t end = WordEnd(text, at);
    if (end <= at + scheme) {
      at += scheme;
      continue;
    }
    found.push_back({at, end});
    at = end;
  }
  return found;
}

std::vector<TextSpan> HashtagsIn(std::string_view text) {
  std::vector<TextSpan> found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '#' || (at > 0 && !IsBlank(text[at - 1]))) continue;
    const std::size_t end = WordEnd(text, at + 1);
    const std::string_view word = text.substr(at + 1, end > at + 1 ? end - at - 1 : 0);
    const bool digitsOnly =
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!word.empty() && !digitsOnly && word.find('#') == std::string_view::npos)
      found.push_back({at, end});
    at = std::max(at, end);
  }
  return found;
}

}  // namespace quillbay
