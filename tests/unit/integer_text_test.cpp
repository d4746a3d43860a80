/*
 * Checks that text becomes a 32-bit integer and back. One table holds accepted forms with their
 * values, another holds text that must be refused, and the last test feeds the output of
 * DecimalText to ParseInteger. Values at and just past both ends of the 32-bit range are tried on
 * either side.
 */
#include "IntegerText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

TEST(ParseInteger, ReadsIntegers) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {"  42", 42},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"010", 10},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      {"$0000000001F", 31},
      {"-$80000000", INT_MIN},
      {"+$10", 16},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"0", 0},
      {"00000000000000000000042", 42},
  };
  for (const auto& c : cases) {
    // No row expects 12345, so a parser that answers true without storing a value fails the
    // comparison below.
    int32_t value = 12345;
    EXPECT_TRUE(support::ParseInteger(c.text, value)) << "[" << c.text << "]";
    EXPECT_EQ(value, c.value) << "[" << c.text << "]";
  }
}

TEST(ParseInteger, RefusesWhatIsNoInteger) {
  const char* const cases[] = {
      "abc", "12 ", "1.5", "2147483648", "-2147483649", "$100000000", "$",    "0x",
      "x",   "-",   "+",   "",           "   ",         "- 5",        "\t5",  "5\t",
      "+-5", "--5", "$G",  "0x1G",       "1e3",         "$ 1",        "0x-1", "99999999999999999999",
  };
  for (const char* text : cases) {
    int32_t value = 0;
    EXPECT_FALSE(support::ParseInteger(text, value)) << "[" << text << "]";
  }
}

TEST(DecimalText, WritesCanonicalDecimalThatParsesBack) {
  EXPECT_EQ(support::DecimalText(0), "0");
  EXPECT_EQ(support::DecimalText(200), "200");
  EXPECT_EQ(support::DecimalText(-15), "-15");
  EXPECT_EQ(support::DecimalText(INT_MAX), "2147483647");
  EXPECT_EQ(support::DecimalText(INT_MIN), "-2147483648");
  std::srand(7);
  for (int i = 0; i < 2000; ++i) {
    // Shifts of 17, 3 and 0 let values of 15 bits fill all 32, signs included. Unsigned operands
    // keep the shifts clear of signed overflow.
    int32_t v = static_cast<int32_t>((static_cast<uint32_t>(std::rand()) << 17) ^
                                     (static_cast<uint32_t>(std::rand()) << 3) ^ static_cast<uint32_t>(std::rand()));
    int32_t back = 0;
    ASSERT_TRUE(support::ParseInteger(support::DecimalText(v).c_str(), back)) << v;
    ASSERT_EQ(back, v);
  }
}

}  // namespace
