#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// How a service wants the tags text.
enum class TagRule {
  kNone,      // unchanged
  kMoemesto,  // tags separated by blanks, words of a tag joined by "_"
  kWords,     // every word separated by a blank (myscoop, misterwong)
};

std::string RewriteTags(TagRule rule, std::string_view tags);

}  // namespace quillbay
