#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// A JSON string literal of UTF-8 text. Besides what JSON requires, "<", ">",
// "&", U+2028 and U+2029 are escaped, so the literal is also safe inside a
// script element or as JavaScript source.
std::string JsonString(std::string_view utf8);

}  // namespace quillbay
