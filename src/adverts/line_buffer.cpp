#include "adverts/line_buffer.h"

#include <algorithm>

namespace quillbay {

void LineBuffer::Clear() { text_.clear(); }

void LineBuffer::AppendBody(std::string_view body) {
  text_.append(body);
  text_.append("\r\n");
}

// CR LF, a lone LF and a lone CR all end a line, as in the box this stands
// for; a NUL ends the text there too. Lines are never wrapped, so an
// over-long caption cannot shift the lines after it.
std::string LineBuffer::Line(int i) const {
  if (i < 0) return {};
  std::string_view text(text_);
  text = text.substr(0, text.find('\0'));
  std::size_t start = 0;
  for (int line = 0; start < text.size(); ++line) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (line == i) return std::string(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return {};
}

}  // namespace quillbay
