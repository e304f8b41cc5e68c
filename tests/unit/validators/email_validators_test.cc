/*
 * Checks how e-mail addresses are classified, normalised and validated. A table of addresses goes
 * through the bare syntax check, and separate tests cover normalising and the test for Russian
 * zones. The two field validators build on these rules: they answer nothing for acceptable text
 * and otherwise a message key, passed through a translator if one was given.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/helpers/utils/validators/field_validators.h"
#include "app/helpers/utils/validators/my_string_utils.h"

namespace app {
namespace {

// Repeats whole units, so a Cyrillic letter of two bytes stays intact and `times` counts letters.
// Zero or less gives an empty text.
std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

struct EmailCase {
  std::string text;
  bool valid;
};

class IsEmailTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(IsEmailTest, Classifies) {
  EXPECT_EQ(MyStringUtils::is_email(GetParam().text), GetParam().valid);
}

// Local part of 64, "@", and a domain of 63 + 1 + 63 + 1 + 61 = 189: 254 in all.
const std::string kLongest =
    repeat("a", 64) + "@" + repeat("b", 63) + "." + repeat("c", 63) + "." + repeat("d", 61);

// Lengths count characters, not bytes: 63 "я" fit in a domain label though they take 126 bytes,
// and 64 do not. Adding "d" to the longest address makes 255 in all while its last label has only
// 62, so the total limit alone rejects it. Bracketed addresses need four numbers, but their range
// is not checked, hence 999 passes. Letters beyond ASCII are accepted in the domain and refused
// before the "@".
INSTANTIATE_TEST_SUITE_P(
    Table, IsEmailTest,
    ::testing::Values(
        EmailCase{"user@example.com", true}, EmailCase{"  User.Name+tag@Example.COM \n", true},
        EmailCase{"o'brien!#$%&*/=?^_`{|}~-@mail.org", true}, EmailCase{"ivan@пример.рф", true},
        EmailCase{"ivan@ПРИМЕР.РФ", true}, EmailCase{"a@xn--80adxhks.xn--p1ai", true},
        EmailCase{"a@[192.168.0.1]", true}, EmailCase{"a@[999.1.1.1]", true},
        EmailCase{"\"john doe\"@example.com", true}, EmailCase{"\"a@b\"@example.com", true},
        EmailCase{"a@1.2", true}, EmailCase{"a@my-host.example", true}, EmailCase{kLongest, true},
        EmailCase{repeat("a", 64) + "@x.ru", true}, EmailCase{"a@" + repeat("я", 63) + ".рф", true},
        // Rejections.
        EmailCase{"", false}, EmailCase{"   ", false}, EmailCase{"user@localhost", false},
        EmailCase{"user@.example.com", false}, EmailCase{"user@example.com.", false},
        EmailCase{"user@example..com", false}, EmailCase{"@example.com", false}, EmailCase{"user@", false},
        EmailCase{"userexample.com", false}, EmailCase{repeat("a", 65) + "@x.ru", false},
        EmailCase{"a@" + repeat("b", 64) + ".ru", false}, EmailCase{"a@" + repeat("я", 64) + ".рф", false},
        EmailCase{kLongest + "d", false}, EmailCase{"a@-host.ru", false}, EmailCase{"a@host-.ru", false},
        EmailCase{"us er@mail.ru", false}, EmailCase{"иван@mail.ru", false}, EmailCase{"a@😀.com", false},
        EmailCase{"a@[1.2.3]", false}, EmailCase{"a@[1.2.3.4.5]", false}, EmailCase{"\"@mail.ru", false},
        EmailCase{"a@mail_box.ru", false}, EmailCase{std::string("a\xff@mail.ru"), false}));

// Trimming covers the no-break space as well as tabs, and lower-casing reaches Cyrillic letters.
TEST(MyStringUtilsTest, NormalizeEmailTrimsAndLowerCases) {
  EXPECT_EQ(MyStringUtils::normalize_email(" \tIvan@Пример.РФ\u00a0"), "ivan@пример.рф");
  EXPECT_EQ(MyStringUtils::normalize_email(""), "");
}

// Only the last label of the domain decides, in either case and in native or xn-- spelling. So
// "mail.ru.com" and "rumail.com" fail although they contain "ru", and "mail.ru" fails for want of
// an "@".
TEST(MyStringUtilsTest, RussianDomains) {
  for (const char* ok : {"a@mail.ru", "a@mail.su", "a@почта.рф", "A@MAIL.RU", "a@x.xn--p1ai", "a@city.moscow",
                         "a@x.xn--80adxhks", "a@пример.РФ"}) {
    EXPECT_TRUE(MyStringUtils::is_russian_domain_email(ok)) << ok;
  }
  for (const char* bad :
       {"a@mail.com", "a@mail.org", "a@mail.ru.com", "a@rumail.com", "a@[1.2.3.4]", "mail.ru"}) {
    EXPECT_FALSE(MyStringUtils::is_russian_domain_email(bad)) << bad;
  }
}

// Null and empty text pass, which leaves the demand for a value to the form. Spaces are not empty
// text, so "   " is checked as an address and fails. Without a translator the key itself comes
// back.
TEST(EmailValidatorTest, EmptyPassesAndBadAddressGivesTheTranslatedKey) {
  const MyEmailValidator untranslated;
  EXPECT_EQ(untranslated.validate(std::nullopt), std::nullopt);
  EXPECT_EQ(untranslated.validate(""), std::nullopt);
  EXPECT_EQ(untranslated.validate("a@b.com"), std::nullopt);
  EXPECT_EQ(untranslated.validate("nope"), "invalid_email");

  const MyEmailValidator translated([](std::string_view key) { return "tr:" + std::string(key); });
  EXPECT_EQ(translated.validate("   "), "tr:invalid_email");
}

TEST(EmailValidatorTest, RussianValidatorChecksSyntaxFirstThenZone) {
  const MyRussianEmailValidator validator([](std::string_view key) { return "tr:" + std::string(key); });
  EXPECT_EQ(validator.validate(std::nullopt), std::nullopt);
  EXPECT_EQ(validator.validate(""), std::nullopt);
  EXPECT_EQ(validator.validate("a@mail.ru"), std::nullopt);
  // This address has neither a valid domain nor a Russian zone; the syntax key shows which check
  // comes first.
  EXPECT_EQ(validator.validate("a@mail"), "tr:invalid_email");
  EXPECT_EQ(validator.validate("a@gmail.com"), "tr:invalid_ru_email");
}

}  // namespace
}  // namespace app
