#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// The hidden multi-line box between the feed request and its parser. It
// keeps the bytes as they came; the parser decodes the lines it uses.
class LineBuffer {
 public:
  void Clear();

  // The buffer's text becomes the body followed by one CR LF, so that the
  // body's lines are the buffer's lines 0, 1, 2, ...
  void AppendBody(std::string_view body);

  // Line i, counted from 0, without its line end; empty past the last line
  // (or before the first). Never fails.
  std::string Line(int i) const;

  const std::string& Text() const { return text_; }

 private:
  // Only the first lines are ever read, so lines are found when asked for
  // rather than split up front: a body of line breaks costs no more memory
  // than its bytes.
  std::string text_;
};

}  // namespace quillbay
