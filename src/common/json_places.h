#pragma once
// Where things stand in a JSON text, by byte offset: what a change needs that
// must leave every other byte of a file as it was. The parser gives values,
// not places.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillbay {

// A stretch of the text: the offset of its first byte and one past its last.
struct JsonSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The value of one member of the top object.
struct JsonMemberPlace {
  JsonSpan value;
  // When the value is a list: its items, in order (each from its first byte
  // to one past its last; the blanks and commas between them excluded).
  bool isList = false;
  std::vector<JsonSpan> items;
};

// Every member of the top object of `text` named `key` (the name compared as
// JSON reads it, escapes decoded), in the text's order. nullopt when the text
// is not one JSON object as far as its structure goes; blanks and a UTF-8
// byte order mark may come before it, blanks after it, and anything after a
// zero byte that follows it (where the parser stops reading). Strings and
// brackets are followed throughout, the commas and colons of the top object
// and of the key's lists are checked, the words and numbers are not: a text
// that the parser reads is taken as it reads it. Never reads past the end of
// `text`, whatever it holds.
std::optional<std::vector<JsonMemberPlace>> FindTopMembers(std::string_view text,
                                                           std::string_view key);

}  // namespace quillbay
