/*
 * Checks number-to-text and text-to-number conversion through tables of inputs and expected
 * results, one table per function. Each loop labels a failure with the row's text, so a broken row
 * can be found without a debugger. No state passes between the tests.
 */
#include "app/helpers/utils/office/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct DoubleCase {
  double value;
  const char* text;
};

// Powers of ten mark the switch to exponent form: 1e20 is still written out while 1e21 is not, and
// 1e-6 is while 1e-7 is not. 0.1 + 0.2 needs 17 digits to read back as the same double.
TEST(NumberText, DoubleToTextUsesShortestRoundTripForm) {
  const DoubleCase cases[] = {
      {5.0, "5.0"},
      {0.1, "0.1"},
      {-3.0, "-3.0"},
      {1234.5, "1234.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0, "100.0"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.2345e22, "1.2345e+22"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-10, "-2.5e-10"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::nan(""), "NaN"},
      {HUGE_VAL, "Infinity"},
      {-HUGE_VAL, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::double_to_text(c.value), c.text) << c.text;
}

// Integral values lose the ".0" and print their exact digits; 2^60 would otherwise end in 7000.
// Negative zero loses its sign.
TEST(NumberText, CellTextShowsIntegralValuesWithoutFraction) {
  const DoubleCase cases[] = {
      {3.0, "3"},
      {-3.0, "-3"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {1.5e-7, "1.5e-7"},
      {-0.0, "0"},
      {1e15, "1000000000000000"},
      {1152921504606846976.0, "1152921504606846976"},  // 2^60: exact, not the shortest digits
      {1e20, "100000000000000000000"},                 // past 64 bits
      {1e300, "1e+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::number_cell_text(c.value), c.text) << c.text;
}

TEST(NumberText, ParseDoubleTextAcceptsDecimalForms) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } const cases[] = {
      {"5", 5.0},
      {" 12.50 ", 12.5},
      {"+1e3", 1000.0},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1E-2", 0.01},
      {"1e400", HUGE_VAL},
      {"1e-400", 0.0},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"1e", std::nullopt},
      {".", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = app::parse_double_text(c.text);
    // Presence is compared first, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.value) << c.text;
    }
  }
  // NaN is unequal to itself, so it cannot sit in the table.
  EXPECT_TRUE(std::isnan(*app::parse_double_text("NaN")));
  EXPECT_EQ(*app::parse_double_text("-Infinity"), -HUGE_VAL);
}

// Text that is no number comes back unchanged.
TEST(NumberText, FormatDecimalDropsTrailingZeros) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"5.000", "5"},
      {"12.50", "12.5"},
      {"100.0", "100"},
      {"0.10", "0.1"},
      {"-3.0", "-3"},
      {"abc", "abc"},
      {"", ""},
      {"1e21", "1e+21"},
      {"1.5e-10", "1.5e-10"},
      {"0.0000015", "0.0000015"},
      {"  7  ", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::format_decimal(c.in), c.out) << c.in;
}

}  // namespace
