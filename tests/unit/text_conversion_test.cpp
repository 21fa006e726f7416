#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/cp1251.h"
#include "common/text.h"

namespace {

using quillbay::Cp1251ToUtf8;
using quillbay::EqualIgnoreCaseAt;
using quillbay::Utf8ToCp1251;

// Each invalid sequence is one "?", and nothing after it is lost: an overlong
// form must never become an ASCII character, markup least of all.
TEST(Utf8ToCp1251Test, MapsEachInvalidSequenceToOneQuestionMark) {
  struct Case {
    std::string_view utf8;
    std::string_view cp1251;
  };
  const Case cases[] = {
      {"plain <b>&amp;</b>", "plain <b>&amp;</b>"},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xC8\xE2\xE0\xED"},  // Иван
      {"\xE2\x80\x94\xE2\x84\x96", "\x97\xB9"},                  // em dash, numero sign
      {"\xC0\xA6", "??"},                                        // overlong "&"
      {"\xC0\xBC", "??"},                                        // overlong "<"
      {"\xC1\xBE\xC0\xA2", "????"},                              // overlong ">" and quote
      {"\xE0\x80\xBC", "???"},                                   // three-byte overlong "<"
      {"\xF0\x80\x80\xBC", "????"},                              // four-byte overlong "<"
      {"\xD0<b>", "?<b>"},                                       // cut off by ASCII
      {"\xE2\x80<", "?<"},                                       // cut off after two bytes
      {"\xF0\x9F\x98", "?"},                                     // cut off at the end
      {"\xED\xA0\x80x", "???x"},                                 // a surrogate
      {"\xF4\x90\x80\x80", "????"},                              // above U+10FFFF
      {"\x80\xBF", "??"},                                        // stray continuation bytes
      {"\xF8\x88\x80\x80\x80", "?????"},                         // five-byte form
      {"\xF0\x9F\x98\x80!", "?!"},                               // a character the page lacks
      {"\xEF\xBF\xBD", "?"},                                     // U+FFFD is not byte 0x98
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
  }
}

TEST(Utf8ToCp1251Test, EveryByteOfTheCodePageRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(EqualIgnoreCaseAtTest, AnswersWithinAndPastTheEnd) {
  struct Case {
    std::string_view text;
    std::size_t pos;
    std::string_view pattern;
    bool equal;
  };
  const Case cases[] = {
      {"<OrbUser>", 0, "<orbuser>", true},
      {"x<OrbUser>", 1, "<ORBUSER>", true},
      {"x<OrbUse", 1, "<orbuser>", false},
      {"abc", 3, "", true},
      {"abc", 4, "", false},
      {"abc", 4, "a", false},
      {"abc", std::size_t(-1), "a", false},
      {"", 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.pos));
    EXPECT_EQ(EqualIgnoreCaseAt(c.text, c.pos, c.pattern), c.equal);
  }
}

}  // namespace
