#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "adverts/line_buffer.h"

namespace {

using quillbay::LineBuffer;

struct LineCase {
  const char* name;
  std::string body;
  std::vector<std::string> lines;  // every line the buffer holds, in order
};

// CTest's test names carry the printed parameter: the case's name, not its bytes.
void PrintTo(const LineCase& lineCase, std::ostream* out) { *out << lineCase.name; }

const std::string kLong(5000, 'w');

const std::vector<LineCase> kLineCases = {
    // The appended CR LF ends the body's last line and adds nothing more.
    {"empty body", "", {""}},
    {"one line", "1", {"1"}},
    {"crlf lines", "2\r\nc1\r\nu1", {"2", "c1", "u1"}},
    // A body that already ends its last line gets one empty line after it.
    {"body ending in crlf", "1\r\nc\r\n", {"1", "c", ""}},
    {"lone lf", "1\nc\nu", {"1", "c", "u"}},
    {"lone cr", "1\rc\ru", {"1", "c", "u"}},
    {"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
    {"lf cr", "a\n\rb", {"a", "", "b"}},
    {"empty first line", "\r\n1", {"", "1"}},
    {"blanks kept", "  2 \r\n c ", {"  2 ", " c "}},
    // No wrapping: a line of any length stays one line.
    {"over-long line", kLong + "\r\nnext", {kLong, "next"}},
    {"windows-1251 bytes", "\xCF\xF0\xE8\r\n\xFF", {"\xCF\xF0\xE8", "\xFF"}},
    // A text box ends its text at a NUL, and so does the buffer.
    {"nul ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
};

class LineBufferLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBufferLines, ReadsEachLineAndEmptyPastTheEnd) {
  const auto& c = GetParam();
  LineBuffer memo;
  memo.AppendBody(c.body);
  EXPECT_EQ(memo.Text(), c.body + "\r\n");
  const int count = static_cast<int>(c.lines.size());
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(memo.Line(i), c.lines[static_cast<std::size_t>(i)]) << "line " << i;
  }
  for (int i : {count, count + 1, count + 100, -1}) {
    EXPECT_EQ(memo.Line(i), "") << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(LineBufferBodies, LineBufferLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(LineBuffer, ClearForgetsTheLastBody) {
  LineBuffer memo;
  memo.AppendBody("3\r\na\r\nb");
  memo.Clear();
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(memo.Line(0), "");
  memo.AppendBody("7");
  EXPECT_EQ(memo.Line(0), "7");
  EXPECT_EQ(memo.Line(1), "");
}

TEST(LineBuffer, EmptyBufferReadsEmpty) {
  const LineBuffer memo;
  EXPECT_EQ(memo.Line(0), "");
  EXPECT_EQ(memo.Line(24), "");
}

}  // namespace
