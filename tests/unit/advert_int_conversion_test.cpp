#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "adverts/int_conversion.h"
#include "common/app_error.h"

namespace {

using quillbay::AppError;
using quillbay::StrToInt;

struct Accepted {
  std::string line;
  std::int64_t value;
};

TEST(IntConversion, AcceptsDecimalAndHexadecimalLines) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  const std::vector<Accepted> cases = {
      {"0", 0},
      {"1", 1},
      {"10", 10},
      {"+7", 7},
      {"-1", -1},
      {"-0", 0},
      {"   2", 2},
      {" -11", -11},
      {"000012", 12},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"0000000000002147483647", kMax},
      {"$1A", 0x1A},
      {"$a", 10},
      {"$ff", 0xFF},
      {"0x10", 0x10},
      {"0X1f", 0x1F},
      {"  $2", 2},
      {"-$10", -0x10},
      {"+0x3", 3},
      {"$7FFFFFFF", kMax},
      {"-$80000000", kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.line + "'");
    try {
      EXPECT_EQ(StrToInt(c.line), c.value);
    } catch (const AppError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

struct Rejected {
  std::string line;
  std::string shown;  // the line as the message shows it, in UTF-8
};

TEST(IntConversion, RejectsEverythingElseWithTheLineInTheMessage) {
  const std::vector<Rejected> cases = {
      {"", ""},
      {" ", " "},
      {"2 ", "2 "},
      {"1 2", "1 2"},
      {"abc", "abc"},
      {"12a", "12a"},
      {"\t1", "\t1"},
      {"+", "+"},
      {"-", "-"},
      {"--1", "--1"},
      {"+-1", "+-1"},
      {"- 1", "- 1"},
      {"$", "$"},
      {"0x", "0x"},
      {"$g", "$g"},
      {"0x1G", "0x1G"},
      {"1.5", "1.5"},
      {"1e3", "1e3"},
      {"2147483648", "2147483648"},
      {"-2147483649", "-2147483649"},
      {"99999999999999999999", "99999999999999999999"},
      {"$80000000", "$80000000"},
      {"$FFFFFFFF", "$FFFFFFFF"},
      // Windows-1251 "два" and a non-breaking space before a digit.
      {"\xE4\xE2\xE0", "два"},
      {"\xA0"
       "1",
       "\u00A0"
       "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.line + "'");
    try {
      const auto value = StrToInt(c.line);
      ADD_FAILURE() << "converted to " << value;
    } catch (const AppError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + c.shown + "' is not a valid integer value");
    }
  }
}

}  // namespace
