#include "app/helpers/utils/validators/requisite_checksums.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

using C = RequisiteChecksums;

// Flips the digit at `index` to each other value; a single changed control
// digit must always be caught.
void expect_every_other_control_digit_fails(const std::string& valid, std::size_t index,
                                            bool (*check)(std::string_view)) {
  for (char d = '0'; d <= '9'; ++d) {
    if (d == valid[index]) continue;
    std::string changed = valid;
    changed[index] = d;
    EXPECT_FALSE(check(changed)) << changed;
  }
}

TEST(RequisiteChecksumsTest, TaxpayerNumbers) {
  // Published numbers of large companies and a person, and made-up numbers
  // whose control digits were worked out separately.
  for (const char* inn :
       {"7707083893", "7736050003", "7728168971", "5401000007", "500100732259", "771234567859"}) {
    EXPECT_TRUE(C::is_valid_inn(inn)) << inn;
  }
  expect_every_other_control_digit_fails("7707083893", 9, C::is_valid_inn);
  expect_every_other_control_digit_fails("500100732259", 10, C::is_valid_inn);
  expect_every_other_control_digit_fails("500100732259", 11, C::is_valid_inn);
  for (const char* bad : {"", "770708389", "77070838930", "7707O83893", " 7707083893", "5001007322590"}) {
    EXPECT_FALSE(C::is_valid_inn(bad)) << bad;
  }
}

TEST(RequisiteChecksumsTest, RegistrationNumbers) {
  EXPECT_TRUE(C::is_valid_ogrn("1027700132195"));
  EXPECT_TRUE(C::is_valid_ogrn("1167746000003"));
  // A remainder of 10 gives the control digit 0.
  EXPECT_TRUE(C::is_valid_ogrn("1000000000000"));
  expect_every_other_control_digit_fails("1027700132195", 12, C::is_valid_ogrn);
  EXPECT_FALSE(C::is_valid_ogrn("102770013219"));
  EXPECT_FALSE(C::is_valid_ogrn("304500116000157"));

  EXPECT_TRUE(C::is_valid_ogrnip("304500116000157"));
  expect_every_other_control_digit_fails("304500116000157", 14, C::is_valid_ogrnip);
  EXPECT_FALSE(C::is_valid_ogrnip("1027700132195"));
}

TEST(RequisiteChecksumsTest, AccountsAgainstTheBank) {
  EXPECT_TRUE(C::is_valid_correspondent_account("30101810400000000225", "044525225"));
  EXPECT_FALSE(C::is_valid_correspondent_account("30101810500000000225", "044525225"));
  EXPECT_FALSE(C::is_valid_correspondent_account("30101810400000000225", "044535225"));
  EXPECT_TRUE(C::is_valid_settlement_account("40702810938000000001", "044525225"));
  EXPECT_FALSE(C::is_valid_settlement_account("40702810938000000001", "044525226"));
  EXPECT_FALSE(C::is_valid_settlement_account("4070281093800000000", "044525225"));
  EXPECT_FALSE(C::is_valid_settlement_account("40702810938000000001", "04452522"));

  // The ninth digit of an account is its key: exactly one value fits.
  int fitting = 0;
  for (char key = '0'; key <= '9'; ++key) {
    std::string account = "40817810X00001234567";
    account[8] = key;
    fitting += C::is_valid_settlement_account(account, "045004641") ? 1 : 0;
  }
  EXPECT_EQ(fitting, 1);
}

}  // namespace
}  // namespace app
