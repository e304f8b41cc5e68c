#include "app/helpers/utils/validators/requisite_checksums.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace app {

namespace {

bool all_digits(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int digit(char c) {
  return c - '0';
}

// (Σ weight·digit mod 11) mod 10: the INN control digit.
int inn_control(std::string_view digits, std::span<const int> weights) {
  int sum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) sum += weights[i] * digit(digits[i]);
  return sum % 11 % 10;
}

// The registration numbers' control digit: the leading digits as a number,
// modulo 11 (OGRN) or 13 (OGRNIP), last decimal digit of the remainder.
bool registration_number_ok(std::string_view number, std::size_t length, std::uint64_t modulus) {
  if (!all_digits(number, length)) return false;
  std::uint64_t remainder = 0;
  for (std::size_t i = 0; i + 1 < length; ++i) remainder = (remainder * 10 + digit(number[i])) % modulus;
  return static_cast<int>(remainder % 10) == digit(number.back());
}

// The 23-digit key (3 bank digits, then the account) weighted 7,1,3,...: the
// sum of the last digits of the products ends in 0.
bool account_key_ok(std::string_view bank_part, std::string_view account) {
  const std::string key = std::string(bank_part) + std::string(account);
  static constexpr std::array<int, 3> kWeights = {7, 1, 3};
  int sum = 0;
  for (std::size_t i = 0; i < key.size(); ++i) sum += (digit(key[i]) * kWeights[i % 3]) % 10;
  return sum % 10 == 0;
}

}  // namespace

bool RequisiteChecksums::is_valid_inn(std::string_view inn) {
  static constexpr std::array<int, 9> kTen = {2, 4, 10, 3, 5, 9, 4, 6, 8};
  static constexpr std::array<int, 10> kEleven = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
  static constexpr std::array<int, 11> kTwelve = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
  if (all_digits(inn, 10)) return inn_control(inn, kTen) == digit(inn[9]);
  if (all_digits(inn, 12)) {
    return inn_control(inn, kEleven) == digit(inn[10]) && inn_control(inn, kTwelve) == digit(inn[11]);
  }
  return false;
}

bool RequisiteChecksums::is_valid_ogrn(std::string_view ogrn) {
  return registration_number_ok(ogrn, 13, 11);
}

bool RequisiteChecksums::is_valid_ogrnip(std::string_view ogrnip) {
  return registration_number_ok(ogrnip, 15, 13);
}

bool RequisiteChecksums::is_valid_settlement_account(std::string_view account, std::string_view bik) {
  if (!all_digits(account, 20) || !all_digits(bik, 9)) return false;
  return account_key_ok(bik.substr(6, 3), account);
}

bool RequisiteChecksums::is_valid_correspondent_account(std::string_view account, std::string_view bik) {
  if (!all_digits(account, 20) || !all_digits(bik, 9)) return false;
  return account_key_ok("0" + std::string(bik.substr(4, 2)), account);
}

}  // namespace app
