#include "adverts/line_buffer.h"

#include "common/text.h"

namespace quillbay {

void LineBuffer::Clear() {
  text_.clear();
  lines_.clear();
}

void LineBuffer::AppendBody(std::string_view body) {
  text_.append(body);
  text_.append("\r\n");
  // CR LF, a lone LF and a lone CR all end a line, as in the box this stands
  // for; a NUL ends the text there too. Lines are never wrapped, so an
  // over-long caption cannot shift the lines after it.
  lines_ = SplitLines(text_);
}

std::string LineBuffer::Line(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return {};
  return lines_[static_cast<std::size_t>(i)];
}

}  // namespace quillbay
