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

}  // namespace
}  // namespace quillbay::test
