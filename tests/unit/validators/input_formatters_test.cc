/*
 * Checks the formatters that rewrite an edit before it lands in a field. Each takes the old and
 * the new value, text with caret, and returns the value to keep; apply_formatters passes the
 * result of one on to the next. Carets are counted in characters.
 */
#include "app/helpers/utils/validators/input_formatters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace app {
namespace {

// The caret lands after the digits that stood before it: in "12a3" at 3 there are two, so it
// becomes 2. Digits of other scripts are dropped, and a caret past the end is pulled back.
TEST(DigitsOnlyFormatterTest, KeepsAsciiDigitsAndTheCaretBesideThem) {
  const DigitsOnlyFormatter digits;
  EXPECT_EQ(digits.format_edit_update({}, {"12a3", 3}), (TextEditValue{"123", 2}));
  EXPECT_EQ(digits.format_edit_update({}, {"ж1 2", 4}), (TextEditValue{"12", 2}));
  EXPECT_EQ(digits.format_edit_update({}, {"١٢٣", 3}), (TextEditValue{"", 0}));
  EXPECT_EQ(digits.format_edit_update({}, {"77", 50}), (TextEditValue{"77", 2}));
}

// Reading stops at the first character that does not fit: a second separator, a sign, a letter or
// a space. "12.5.3" keeps "12.5" and its caret moves from 6 to 4.
TEST(DecimalPrefixFormatterTest, KeepsTheLongestLeadingDecimal) {
  const DecimalPrefixFormatter decimal;
  const std::vector<std::pair<TextEditValue, TextEditValue>> cases{
      {{"12.5", 4}, {"12.5", 4}},   {{"12,5", 2}, {"12,5", 2}}, {{",5", 2}, {",5", 2}},
      {{"12.5.3", 6}, {"12.5", 4}}, {{"1,2.3", 5}, {"1,2", 3}}, {{"-3", 2}, {"", 0}},
      {{"12a3", 4}, {"12", 2}},     {{"1 000", 5}, {"1", 1}},   {{"١٢", 2}, {"", 0}},
      {{"", 0}, {"", 0}},
  };
  for (const auto& [typed, kept] : cases)
    EXPECT_EQ(decimal.format_edit_update({}, typed), kept) << typed.text;
}

TEST(LengthLimitingFormatterTest, RefusesGrowthOfAFullFieldAndCutsLongPastes) {
  const LengthLimitingFormatter limit(6);
  EXPECT_EQ(limit.format_edit_update({"12345", 5}, {"123456", 6}), (TextEditValue{"123456", 6}));
  // The field was already full, so the edit is refused and the old value returns with its old
  // caret. Cutting would give "129345" and lose the last digit.
  EXPECT_EQ(limit.format_edit_update({"123456", 2}, {"1293456", 3}), (TextEditValue{"123456", 2}));
  EXPECT_EQ(limit.format_edit_update({"", 0}, {"12345678", 8}), (TextEditValue{"123456", 6}));
  // Code points: six Cyrillic letters fit.
  EXPECT_EQ(limit.format_edit_update({"", 0}, {"абвгдеж", 7}), (TextEditValue{"абвгде", 6}));
  // A negative limit works like zero.
  EXPECT_EQ(LengthLimitingFormatter(-1).format_edit_update({}, {"1", 1}), (TextEditValue{"", 0}));
}

TEST(ApplyFormattersTest, RunsInOrder) {
  const std::vector<std::shared_ptr<const InputFormatter>> kpp = {
      std::make_shared<DigitsOnlyFormatter>(), std::make_shared<LengthLimitingFormatter>(9)};
  // The order matters: the 15 typed characters hold 11 digits, of which nine remain. Cutting to
  // nine characters first would leave only "773601".
  EXPECT_EQ(apply_formatters(kpp, {}, {"77-36-01-001-99", 15}), (TextEditValue{"773601001", 9}));
  EXPECT_EQ(apply_formatters({}, {}, {"as is", 2}), (TextEditValue{"as is", 2}));
}

}  // namespace
}  // namespace app
