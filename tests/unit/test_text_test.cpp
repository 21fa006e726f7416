// The text helpers of the test support.
#include "support/test_text.h"

#include <gtest/gtest.h>

namespace quillbay::test {
namespace {

TEST(TextAfter, FindsTheFirstExactOccurrence) {
  EXPECT_EQ(TextAfter("/P", "res:///opt/P1"), "1");
  EXPECT_EQ(TextAfter("/P", "res:///home/Projects/P1"), "rojects/P1");
  EXPECT_EQ(TextAfter("/P", "res:///opt/p1"), "");
  EXPECT_EQ(TextAfter("/P", "/P"), "");
}

TEST(FoldBlanks, MakesEachRunOfBlanksAndBreaksOneBlank) {
  EXPECT_EQ(FoldBlanks("Карточка ссылки:\nhttp://a.example/?x=1\nЗаголовок:  Т"),
            "Карточка ссылки: http://a.example/?x=1 Заголовок: Т");
  EXPECT_EQ(FoldBlanks("\n a\n\nb \n"), "a b");
  EXPECT_NE(FoldBlanks("ab"), FoldBlanks("a b"));
}

}  // namespace
}  // namespace quillbay::test
