// Exact decimal quantities: what the parser accepts and refuses, exact
// sums and products, comparison by value and the two text forms.
#include "app/utils/decimal/decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using app::Decimal;

// A text that does not parse marks the test as failed and yields Decimal(), so the rest still
// runs. EXPECT is used because ASSERT returns without a value and does not compile in a function
// that returns one.
Decimal d(const char* text) {
  auto value = Decimal::parse(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Decimal());
}

TEST(DecimalParse, AcceptsPlainAndExponentTextsAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* plain;  // nullptr: refused
  };
  // The plain text keeps the decimals as written ("-3.0" stays "-3.0") but drops leading zeros, a
  // plus sign and the minus of zero. "1e99999" is well formed and is refused for its size.
  const Case cases[] = {
      {"0", "0"},         {"-3.0", "-3.0"},      {" 7 ", "7"},
      {"+2.50", "2.50"},  {".5", "0.5"},         {"5.", "5"},
      {"007.10", "7.10"}, {"1e3", "1000"},       {"2.5e-7", "0.00000025"},
      {"1E+2", "100"},    {"-0", "0"},           {"", nullptr},
      {"   ", nullptr},   {"1,5", nullptr},      {"NaN", nullptr},
      {"nan", nullptr},   {"Infinity", nullptr}, {"-inf", nullptr},
      {"0x10", nullptr},  {"1 000", nullptr},    {"abc", nullptr},
      {"1e", nullptr},    {"1e+", nullptr},      {".", nullptr},
      {"-", nullptr},     {"1.2.3", nullptr},    {"1e99999", nullptr},
      {"12a5", nullptr},
  };
  for (const auto& c : cases) {
    const auto value = Decimal::parse(c.text);
    if (!c.plain) {
      EXPECT_FALSE(value) << '"' << c.text << '"';
    } else {
      // ASSERT stops the test here, because the next line dereferences value.
      ASSERT_TRUE(value) << '"' << c.text << '"';
      EXPECT_EQ(value->to_string(), c.plain) << c.text;
    }
  }
}

// Every value parsed reads back from its own text: one whose plain text is
// longer than the parser takes is refused ("-99e-2020" came from a fuzz run).
TEST(DecimalParse, EveryValueReadsBackFromItsOwnText) {
  // The limit applies to the plain text, not to the input. "1e1024" is short but would be written
  // with 1025 characters, and 1023 fives after a dot gain a leading zero and also reach 1025.
  EXPECT_FALSE(Decimal::parse("-99e-2020"));
  EXPECT_FALSE(Decimal::parse("1e1024"));
  EXPECT_FALSE(Decimal::parse("." + std::string(1023, '5')));
  // These sit at the limit of 1024 characters: "1e1023" is a 1 and 1023 zeros, and "-1e-1021" is
  // "-0." followed by 1021 decimals.
  for (const std::string& text : {std::string("1e1023"), std::string("-1e-1021"),
                                  "." + std::string(1022, '5'), "-0." + std::string(1021, '0')}) {
    const auto value = Decimal::parse(text);
    ASSERT_TRUE(value) << text;
    const auto again = Decimal::parse(value->to_string());
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again->to_string(), value->to_string());
  }
}

TEST(DecimalArithmetic, SumsDifferencesAndProductsAreExact) {
  EXPECT_EQ((d("0.1") + d("0.2")).to_string(), "0.3");
  EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
  // A sum keeps the longer run of decimals of its operands, while a product adds their counts: one
  // decimal times one decimal gives the two of "-0.30".
  EXPECT_EQ((d("2.500") + d("1")).to_string(), "3.500");
  EXPECT_EQ((d("10") - d("12.75")).to_string(), "-2.75");
  EXPECT_EQ((d("1.5") * d("-0.2")).to_string(), "-0.30");
  EXPECT_EQ((d("99999999999999999999.01") + d("0.99")).to_string(), "100000000000000000000.00");
  // A text that cannot be parsed counts as zero here, so the sum is 4.
  EXPECT_EQ(Decimal::parse_or_zero("n/a") + d("4"), d("4"));
}

TEST(DecimalCompare, ComparesByValue) {
  // Equality ignores trailing zeros although to_string keeps them, so equal values can have
  // different plain texts.
  EXPECT_EQ(d("2.50"), d("2.5"));
  EXPECT_LT(d("-1"), d("0.001"));
  EXPECT_GT(d("1e2"), d("99.999"));
  EXPECT_TRUE(d("-0.000").is_zero());
  EXPECT_TRUE(d("5.000").is_integer());
  EXPECT_FALSE(d("5.001").is_integer());
}

TEST(DecimalDisplay, DropsTrailingZerosAndWritesTinyValuesWithAnExponent) {
  // The exponent form starts below 0.000001: that value is still written out, while 1e-7 is not.
  // Large values stay plain however many digits they have.
  const std::pair<const char*, const char*> cases[] = {
      {"10.000", "10"},
      {"-3.0", "-3"},
      {"-0", "0"},
      {"2.50", "2.5"},
      {"0.1", "0.1"},
      {"100", "100"},
      {"0.0", "0"},
      {"0.000001", "0.000001"},
      {"1e-7", "1e-7"},
      {"-2.5e-7", "-2.5e-7"},
      {"123456789012345678901234.5", "123456789012345678901234.5"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(d(text).to_display(), shown) << text;
}

}  // namespace

TEST(DecimalFixed, PadsOrRoundsHalfAwayFromZero) {
  // "1.005" must give "1.01"; a binary double holds slightly less than 1.005 and would round to
  // 1.00. A result of zero loses its minus, and a negative digit count acts as 0, so 0.1 becomes
  // "0".
  const std::tuple<const char*, int, const char*> cases[] = {
      {"24", 3, "24.000"}, {"1.5", 2, "1.50"}, {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"},
      {"2.4999", 0, "2"},  {"2.5", 0, "3"},    {"-0.001", 2, "0.00"}, {"0.1", -1, "0"},
  };
  for (const auto& [text, digits, fixed] : cases) EXPECT_EQ(d(text).to_fixed(digits), fixed) << text;
}

TEST(DecimalDivided, RoundsTheQuotientHalfAwayFromZeroAtAnyMagnitude) {
  struct Case {
    const char* text;
    unsigned long long divisor;
    int digits;
    std::string quotient;
  };
  // The quotient is rounded once to the requested decimals: 200 / 3 = 66.666... gives 66.67, and 7
  // / 2 = 3.5 gives 4. Half of 1e50 is a 5 with 49 zeros, far beyond 64 bits, and must still be
  // exact.
  const std::vector<Case> cases{
      {"200", 3, 2, "66.67"},
      {"-200", 3, 2, "-66.67"},
      {"0.005", 1, 2, "0.01"},
      {"-0.004", 1, 2, "0.00"},
      {"1e50", 2, 2, "5" + std::string(49, '0') + ".00"},
      {"7", 2, 0, "4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(d(c.text).divided(c.divisor, c.digits).to_string(), c.quotient) << c.text;
}

TEST(DecimalTruncated, KeepsTheWholePartWithinSixtyFourBits) {
  // The fraction is cut toward zero, so -30.7 gives -30 and not -31. A whole part outside the
  // 64-bit range gives no value instead of a wrapped one.
  EXPECT_EQ(d("30.7").truncated_int64(), 30);
  EXPECT_EQ(d("-30.7").truncated_int64(), -30);
  EXPECT_EQ(d("9223372036854775807").truncated_int64(), 9223372036854775807LL);
  EXPECT_FALSE(d("9223372036854775808").truncated_int64());
  EXPECT_FALSE(d("-1e50").truncated_int64());
}
