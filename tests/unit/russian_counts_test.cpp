// Counts are written with the form of the word Russian asks for after the
// number, in the case of the phrase around it.
#include "common/russian_counts.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

struct CountCase {
  double count;
  int fractionDigits;
  const char* sign;          // "осталось …", "за …"
  const char* signGenitive;  // "до …", "длиннее …"
  const char* bytes;
  const char* left;
};

TEST(RussianCounts, EachCountTakesTheFormRussianAsksFor) {
  const CountCase cases[] = {
      {0, 0, "0 знаков", "0 знаков", "0 байт", "Осталось"},
      {1, 0, "1 знак", "1 знака", "1 байт", "Остался"},
      {2, 0, "2 знака", "2 знаков", "2 байта", "Осталось"},
      {4, 0, "4 знака", "4 знаков", "4 байта", "Осталось"},
      {5, 0, "5 знаков", "5 знаков", "5 байт", "Осталось"},
      {11, 0, "11 знаков", "11 знаков", "11 байт", "Осталось"},
      {12, 0, "12 знаков", "12 знаков", "12 байт", "Осталось"},
      {14, 0, "14 знаков", "14 знаков", "14 байт", "Осталось"},
      {21, 0, "21 знак", "21 знака", "21 байт", "Остался"},
      {22, 0, "22 знака", "22 знаков", "22 байта", "Осталось"},
      {25, 0, "25 знаков", "25 знаков", "25 байт", "Осталось"},
      {101, 0, "101 знак", "101 знака", "101 байт", "Остался"},
      {111, 0, "111 знаков", "111 знаков", "111 байт", "Осталось"},
      {132, 0, "132 знака", "132 знаков", "132 байта", "Осталось"},
      {244, 0, "244 знака", "244 знаков", "244 байта", "Осталось"},
      {1000, 0, "1000 знаков", "1000 знаков", "1000 байт", "Осталось"},
      {1001, 0, "1001 знак", "1001 знака", "1001 байт", "Остался"},
      {4096, 0, "4096 знаков", "4096 знаков", "4096 байт", "Осталось"},
      {1.5, 1, "1,5 знака", "1,5 знака", "1,5 байта", "Осталось"},
      {1, 1, "1,0 знака", "1,0 знака", "1,0 байта", "Осталось"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.sign);
    EXPECT_EQ(Counted(c.count, kSignWord, c.fractionDigits), c.sign);
    EXPECT_EQ(Counted(c.count, kSignWordGenitive, c.fractionDigits), c.signGenitive);
    EXPECT_EQ(Counted(c.count, kByteWord, c.fractionDigits), c.bytes);
    EXPECT_EQ(FormFor(c.count, kLeftVerb, c.fractionDigits), c.left);
  }
}

}  // namespace
}  // namespace quillbay
