#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// Windows-1251 is the code page of the page templates and the advert feed.
// This machine's code page is UTF-8, so the conversion is done explicitly.
std::string Cp1251ToUtf8(std::string_view bytes);

// The reverse, for text that has to be stored the way the templates are.
// Characters that Windows-1251 lacks become "?", and so does each sequence of
// bytes that is not UTF-8.
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace quillbay
