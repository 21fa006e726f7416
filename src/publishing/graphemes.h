#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// User-perceived characters (extended grapheme clusters) of UTF-8 text, as
// ICU's character break iterator finds them: an emoji with its skin-tone
// modifier or a joined emoji family, a letter with its combining marks, and
// CR LF each count as one, as a network that counts graphemes counts a
// post's length.
namespace quillbay {

std::size_t GraphemeCount(std::string_view utf8);

// The first `count` graphemes of the text, whole.
std::string FirstGraphemes(std::string_view utf8, std::size_t count);

enum class TextBreak {
  kGrapheme,  // between user-perceived characters
  kLine,      // where a line may wrap: after the blanks that follow a word
  kSentence,  // after a sentence and the blanks that follow it
};

// The UTF-8 offsets ICU's break iterator of that kind (Russian rules) finds,
// in order, the end of the text last; nothing for an empty text.
std::vector<std::size_t> BreakOffsets(std::string_view utf8, TextBreak kind);

}  // namespace quillbay
