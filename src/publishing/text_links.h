#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// The web addresses and hashtags a text typed by the user holds, found the
// way the networks find them in a post: what the servers link and count.
namespace quillbay {

// The bytes [start, end) of the UTF-8 text.
struct TextSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TextSpan&) const = default;
};

// Every http or https address, in order. An address starts with
// "http://" or "https://" in any case, not inside a word, and runs to the
// next blank, less the punctuation it ends with (".,:;!?\"')]"), as an
// address in running text ends.
std::vector<TextSpan> WebAddressesIn(std::string_view text);

// Every hashtag, in order, with its "#": a "#" at the start or after a
// blank, then the word up to the next blank, less the punctuation it ends
// with. A word of digits only is no hashtag (a number, "#1").
std::vector<TextSpan> HashtagsIn(std::string_view text);

}  // namespace quillbay
