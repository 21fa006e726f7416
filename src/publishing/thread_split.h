#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A text too long for one post, split into the posts of a thread, each within
// its network's rule and numbered "1/3", "2/3", "3/3" at its end.
namespace quillbay {

// What one post of a network takes: its length as the network counts it
// (graphemes, or characters with an address as 23) within `limit`, and, where
// the network caps them too, its UTF-8 bytes within `byteLimit`.
struct PostRule {
  std::function<std::size_t(std::string_view)> length;
  std::size_t limit = 0;
  std::size_t byteLimit = 0;  // 0: no cap on the bytes
};

// The text as it is when it fits one post; else its parts, each ending after
// a sentence where one fits, else after a word, and only a word longer than
// a post cut between two characters. An http or https address is never cut:
// nullopt when one does not fit a post by itself (or the rule leaves no room
// for a part's number). The blanks where the text is split are left out;
// nothing else is.
std::optional<std::vector<std::string>> SplitIntoPosts(std::string_view text, const PostRule& rule);

// The same parts with where each body stands in `text`: the bytes [from, to)
// are the part's text before its number, so that what was found in the
// whole text (a link's facet) can be found in its part.
struct PostPiece {
  std::size_t from = 0;
  std::size_t to = 0;
  std::string text;  // the body and its number, as SplitIntoPosts gives it
};
std::optional<std::vector<PostPiece>> SplitIntoPieces(std::string_view text, const PostRule& rule);

}  // namespace quillbay
