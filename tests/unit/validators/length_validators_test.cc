/*
 * Checks the validators that bound the length of a text, counted in characters. A table pairs
 * options and text with the expected message, where no message means the text passes; the name
 * validator has a test of its own. Null text passes in both, so asking for a value is left to
 * others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/helpers/utils/validators/field_validators.h"

namespace app {
namespace {

// `message` is the exact text expected, or nullopt when the value has to pass.
struct LengthCase {
  MyLengthValidator::Options options;
  std::optional<std::string> text;
  std::optional<std::string> message;
};

class LengthValidatorTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthValidatorTest, GivesTheFirstFailingRule) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(MyLengthValidator(c.options).validate(c.text), c.message);
}

// A bound that is not set is not checked. `short_messages` changes the wording, not the rule.
const MyLengthValidator::Options kPassword{.short_messages = false, .min = 8, .max = 128};
const MyLengthValidator::Options kCode{.short_messages = true, .exact = 6};

// Both bounds are inclusive: 8 and 128 characters pass, 129 do not. "пароль1" has 7 characters in
// 13 bytes, so counting bytes would wrongly let it through. With min 4 and max 1 the text "abc"
// breaks both rules, and the message shows that min is tested before max.
INSTANTIATE_TEST_SUITE_P(
    Table, LengthValidatorTest,
    ::testing::Values(
        LengthCase{kPassword, "abc", "Longer than 8 characters"},
        LengthCase{kPassword, "abcdefgh", std::nullopt},
        LengthCase{kPassword, std::string(128, 'x'), std::nullopt},
        LengthCase{kPassword, std::string(129, 'x'), "Lesser than 128 characters"},
        LengthCase{kPassword, std::nullopt, std::nullopt},
        // Code points, not bytes: eight Cyrillic letters are 16 bytes.
        LengthCase{kPassword, "пароль12", std::nullopt},
        LengthCase{kPassword, "пароль1", "Longer than 8 characters"},
        LengthCase{kCode, "12345", "Need 6 characters"}, LengthCase{kCode, "123456", std::nullopt},
        LengthCase{kCode, "1234567", "Need 6 characters"},
        LengthCase{{.short_messages = false, .exact = 6}, "1", "Need exact 6 characters"},
        LengthCase{{.short_messages = true, .min = 3}, "ab", "Need 3 characters"},
        LengthCase{{.short_messages = true, .max = 3}, "abcd", "Only 3 characters"},
        // exact is tested before min and max.
        LengthCase{
            {.short_messages = false, .min = 10, .max = 1, .exact = 5}, "abc", "Need exact 5 characters"},
        LengthCase{{.short_messages = false, .min = 4, .max = 1}, "abc", "Longer than 4 characters"},
        LengthCase{{.short_messages = false, .min = 1, .max = 2}, "abc", "Lesser than 2 characters"},
        LengthCase{{}, "anything", std::nullopt}));

// "Я" is one character but two bytes in UTF-8, so it fails the lower bound only if characters are
// counted. The pairs 1 and 2, 50 and 51 show that both limits are themselves allowed.
TEST(NameValidatorTest, BoundsOfTwoAndFifty) {
  const MyNameValidator validator(2, 50);
  EXPECT_EQ(validator.validate(std::nullopt), std::nullopt);
  EXPECT_EQ(validator.validate("Я"), "Name should be at least 2 characters long");
  EXPECT_EQ(validator.validate("Ян"), std::nullopt);
  EXPECT_EQ(validator.validate(std::string(50, 'n')), std::nullopt);
  EXPECT_EQ(validator.validate(std::string(51, 'n')), "Name should be at most 50 characters long");
}

}  // namespace
}  // namespace app
