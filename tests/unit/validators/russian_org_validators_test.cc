/*
 * Checks the message each form validator returns for a text, where no value means that the text is
 * accepted. A table pairs validators with inputs and one test body calls whichever validator the
 * row holds. A separate test checks how several validators are chained. The message constants must
 * match the validators' wording exactly, because whole strings are compared.
 */
#include "app/helpers/utils/validators/russian_org_validators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace app {
namespace {

using V = RussianOrgValidators;

// An absent text and an empty one are different inputs, and both have rows. An absent message
// means the validator must accept the text.
struct OrgCase {
  const char* name;
  // Holds both what the factory V::required returns for a field name and functions such as
  // V::validate_kpp, so one test body can run them all.
  RussianOrgValidators::Validator validator;
  std::optional<std::string> text;
  std::optional<std::string> message;
};

class RussianOrgValidatorsTest : public ::testing::TestWithParam<OrgCase> {};

TEST_P(RussianOrgValidatorsTest, AnswersTheExpectedMessage) {
  const OrgCase& c = GetParam();
  // The name and text identify the failing row; value_or keeps an absent text apart from an empty
  // one in the output.
  EXPECT_EQ(c.validator(c.text), c.message) << c.name << " on \"" << c.text.value_or("<none>") << "\"";
}

// The digit check comes before the length check. "77360100A" has nine characters and gets this
// message, and a text wrong in both ways, such as "40702-810938000000001" for a settlement
// account, also gets the digits message.
const std::string kKppDigits = "КПП должен содержать только цифры";
const std::string kKppLength = "КПП должен содержать 9 цифр";
const std::string kBikDigits = "БИК должен содержать только цифры";
// Given only when all characters are digits but their number is wrong, as for the eight digits of
// "04452522" or the ten of "0445252250".
const std::string kBikLength = "БИК должен содержать 9 цифр";
const std::string kCorrDigits = "Корреспондентский счет должен содержать только цифры";
const std::string kCorrLength = "Корреспондентский счет должен содержать 20 цифр";
// Among the number validators in the table, the settlement account is the one that refuses an
// empty or absent text; the others accept it and leave presence to V::required.
const std::string kSettleEmpty = "Расчетный счет не может быть пустым";
const std::string kSettleDigits = "Расчетный счет должен содержать только цифры";
const std::string kSettleLength = "Расчетный счет должен содержать 20 цифр";
// Also the answer for a whole number outside 64 bits: 9223372036854775807 passes, while
// 9223372036854775808, one more, gets this message.
const std::string kNotInteger = "Должно быть целым числом";
// Despite the validator's name, zero is accepted, and so is "-0"; the sign matters only when the
// value is below zero, as with "-3".
const std::string kNegative = "Значение не может быть отрицательным";

// Text made only of spaces is treated differently from validator to validator, so it has its own
// rows. The KPP check accepts it, the BIK and account checks answer that only digits are allowed,
// the integer check says it is not a whole number, and V::required calls it empty. Surrounding
// spaces are ignored in " 773601001 ", but a space inside "7736 01001" is an error.
INSTANTIATE_TEST_SUITE_P(
    Table, RussianOrgValidatorsTest,
    ::testing::Values(
        OrgCase{"required", V::required("ИНН"), "7707083893", std::nullopt},
        OrgCase{"required", V::required("ИНН"), "  \t", "ИНН не может быть пустым"},
        OrgCase{"required", V::required("ИНН"), std::nullopt, "ИНН не может быть пустым"},

        OrgCase{"positive", V::validate_positive_integer, std::nullopt, std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, " 12 ", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "0", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "+7", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "-0", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "9223372036854775807", std::nullopt},
        OrgCase{"positive", V::validate_positive_integer, "-3", kNegative},
        OrgCase{"positive", V::validate_positive_integer, "   ", kNotInteger},
        OrgCase{"positive", V::validate_positive_integer, "1.5", kNotInteger},
        OrgCase{"positive", V::validate_positive_integer, "0x1F", kNotInteger},
        OrgCase{"positive", V::validate_positive_integer, "١٢", kNotInteger},
        OrgCase{"positive", V::validate_positive_integer, "9223372036854775808", kNotInteger},
        OrgCase{"positive", V::validate_positive_integer, "--1", kNotInteger},

        OrgCase{"kpp", V::validate_kpp, std::nullopt, std::nullopt},
        OrgCase{"kpp", V::validate_kpp, "", std::nullopt},
        OrgCase{"kpp", V::validate_kpp, "   ", std::nullopt},
        OrgCase{"kpp", V::validate_kpp, " 773601001 ", std::nullopt},
        OrgCase{"kpp", V::validate_kpp, "77360100", kKppLength},
        OrgCase{"kpp", V::validate_kpp, "77360100A", kKppDigits},
        OrgCase{"kpp", V::validate_kpp, "7736 01001", kKppDigits},

        OrgCase{"bik", V::validate_bik, "", std::nullopt},
        OrgCase{"bik", V::validate_bik, "044525225", std::nullopt},
        OrgCase{"bik", V::validate_bik, "   ", kBikDigits},
        OrgCase{"bik", V::validate_bik, "04452522", kBikLength},
        OrgCase{"bik", V::validate_bik, "0445252250", kBikLength},
        OrgCase{"bik", V::validate_bik, "０４４５２５２２５", kBikDigits},

        OrgCase{"corr", V::validate_correspondent_account, std::nullopt, std::nullopt},
        OrgCase{"corr", V::validate_correspondent_account, "30101810400000000225", std::nullopt},
        OrgCase{"corr", V::validate_correspondent_account, "3010181040000000022", kCorrLength},
        OrgCase{"corr", V::validate_correspondent_account, "3010181040000000022X", kCorrDigits},
        OrgCase{"corr", V::validate_correspondent_account, " ", kCorrDigits},

        OrgCase{"settlement", V::validate_settlement_account, std::nullopt, kSettleEmpty},
        OrgCase{"settlement", V::validate_settlement_account, "", kSettleEmpty},
        OrgCase{"settlement", V::validate_settlement_account, "  ", kSettleDigits},
        OrgCase{"settlement", V::validate_settlement_account, "4070281", kSettleLength},
        OrgCase{"settlement", V::validate_settlement_account, "40702810938000000001", std::nullopt},
        OrgCase{"settlement", V::validate_settlement_account, "40702-810938000000001", kSettleDigits},

        OrgCase{"email", V::validate_email, "", std::nullopt},
        OrgCase{"email", V::validate_email, " a@mail.com ", std::nullopt},
        OrgCase{"email", V::validate_email, "a@mail", "Неверный формат email"},
        OrgCase{"email", V::validate_email, " ", "Неверный формат email"},

        OrgCase{"phone", V::validate_phone, std::nullopt, std::nullopt},
        OrgCase{"phone", V::validate_phone, "8 (999) 123-45-67", std::nullopt},
        OrgCase{"phone", V::validate_phone, "+7 999 1234567", std::nullopt},
        OrgCase{"phone", V::validate_phone, "19991234567", "Неверный формат телефона"},
        OrgCase{"phone", V::validate_phone, "8 (999) 123", "Неверный формат телефона"}));

TEST(RussianOrgValidatorsCombineTest, FirstMessageWins) {
  // V::required has to be in the chain because V::validate_kpp accepts an empty text; alone it
  // would let "" through.
  const auto kpp = V::combine({V::required("КПП"), V::validate_kpp});
  EXPECT_EQ(kpp(""), "КПП не может быть пустым");
  // "12" passes the first validator, so the message comes from the second.
  EXPECT_EQ(kpp("12"), kKppLength);
  EXPECT_EQ(kpp("773601001"), std::nullopt);
  // With no validators there is no message to give, so the text is accepted.
  EXPECT_EQ(V::combine({})("anything"), std::nullopt);
}

}  // namespace
}  // namespace app
