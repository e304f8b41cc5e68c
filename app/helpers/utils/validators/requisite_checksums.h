#pragma once

#include <string_view>

namespace app {

// Check digits of Russian requisites. The form validators check only the
// shape of a requisite; these answer whether its control digits agree, for
// callers that want to warn about a mistyped number. Each takes the bare
// digits (no trimming): anything else is not valid.
class RequisiteChecksums {
 public:
  // Taxpayer number (INN): 10 digits for an organisation, 12 for a person.
  static bool is_valid_inn(std::string_view inn);
  // Primary registration number (OGRN), 13 digits.
  static bool is_valid_ogrn(std::string_view ogrn);
  // Registration number of an individual entrepreneur (OGRNIP), 15 digits.
  static bool is_valid_ogrnip(std::string_view ogrnip);
  // 20-digit accounts, keyed with the bank's 9-digit BIK.
  static bool is_valid_settlement_account(std::string_view account, std::string_view bik);
  static bool is_valid_correspondent_account(std::string_view account, std::string_view bik);
};

}  // namespace app
