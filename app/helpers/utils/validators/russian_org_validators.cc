/*
 * Checks the shape of Russian organisation requisites and contact fields, answering a Russian
 * error text or none. Most checks pass a null or empty text, leaving the demand for a value to
 * validate_required(), which combine() can put in front of them. The number fields share
 * digits_of_length(), which trims, then tests for digits, then for length. Control digits are not
 * examined here.
 */
#include "app/helpers/utils/validators/russian_org_validators.h"

#include <charconv>
#include <cstdint>

#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

namespace {

// Looks at the text before trimming, so a text of spaces is not empty here and goes on to the
// format check.
bool empty_as_typed(std::optional<std::string_view> text) {
  return !text || text->empty();
}

bool only_digits(const icu::UnicodeString& trimmed) {
  static const text::Regex kDigits(u"[0-9]+");
  return kDigits.matches_whole(trimmed);
}

// nullopt when the trimmed text passes; else the first message.
std::optional<std::string> digits_of_length(std::string_view text, int length, const char* not_digits,
                                            const char* wrong_length) {
  const icu::UnicodeString trimmed = text::trim(text::to_unicode(text));
  // Tested before the length, so "12a" is reported as having wrong characters, not a wrong length.
  // A text of spaces trims to nothing, does not match either and gets the same message.
  if (!only_digits(trimmed)) return not_digits;
  if (text::length(trimmed) != length) return wrong_length;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RussianOrgValidators::validate_required(std::optional<std::string_view> text,
                                                                   std::string_view field_label) {
  // Trims first, so a text of spaces counts as missing.
  if (text && !text::trim(*text).empty()) return std::nullopt;
  return std::string(field_label) + " не может быть пустым";
}

std::optional<std::string> RussianOrgValidators::validate_positive_integer(
    std::optional<std::string_view> text) {
  if (empty_as_typed(text)) return std::nullopt;
  const std::string trimmed = text::trim(*text);
  static const text::Regex kInteger(u"[+\\-]?[0-9]+");
  std::int64_t value = 0;
  // The pattern requires at least one digit, which also guarantees that trimmed.front() below has
  // a character to read.
  bool parsed = kInteger.matches_whole(text::to_unicode(trimmed));
  if (parsed) {
    // from_chars takes no "+" sign.
    const char* begin = trimmed.data() + (trimmed.front() == '+' ? 1 : 0);
    const char* end = trimmed.data() + trimmed.size();
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // A number too large for 64 bits matches the pattern but makes from_chars report an error, so
    // it gets the same message as text that is no integer.
    parsed = error == std::errc() && ptr == end;
  }
  if (!parsed) return "Должно быть целым числом";
  // The sign is accepted by the pattern so that "-5" gets this more exact message; zero passes.
  if (value < 0) return "Значение не может быть отрицательным";
  return std::nullopt;
}

std::optional<std::string> RussianOrgValidators::validate_kpp(std::optional<std::string_view> text) {
  // Unlike the BIK and account checks, a text of spaces passes here as if nothing had been
  // entered.
  if (empty_as_typed(text) || text::trim(*text).empty()) return std::nullopt;
  return digits_of_length(*text, 9, "КПП должен содержать только цифры", "КПП должен содержать 9 цифр");
}

std::optional<std::string> RussianOrgValidators::validate_bik(std::optional<std::string_view> text) {
  if (empty_as_typed(text)) return std::nullopt;
  return digits_of_length(*text, 9, "БИК должен содержать только цифры", "БИК должен содержать 9 цифр");
}

std::optional<std::string> RussianOrgValidators::validate_correspondent_account(
    std::optional<std::string_view> text) {
  if (empty_as_typed(text)) return std::nullopt;
  return digits_of_length(*text, 20, "Корреспондентский счет должен содержать только цифры",
                          "Корреспондентский счет должен содержать 20 цифр");
}

std::optional<std::string> RussianOrgValidators::validate_settlement_account(
    std::optional<std::string_view> text) {
  // Unlike the correspondent account, this one is mandatory even without validate_required().
  if (empty_as_typed(text)) return "Расчетный счет не может быть пустым";
  return digits_of_length(*text, 20, "Расчетный счет должен содержать только цифры",
                          "Расчетный счет должен содержать 20 цифр");
}

std::optional<std::string> RussianOrgValidators::validate_email(std::optional<std::string_view> text) {
  if (empty_as_typed(text)) return std::nullopt;
  // The message is the same for every kind of syntax error, since is_email() gives only yes or no.
  if (!MyStringUtils::is_email(text::trim(*text))) return "Неверный формат email";
  return std::nullopt;
}

std::optional<std::string> RussianOrgValidators::validate_phone(std::optional<std::string_view> text) {
  if (empty_as_typed(text)) return std::nullopt;
  // Brackets, spaces and dashes do not matter, because is_valid() looks only at the digits.
  if (!PhoneUtils::is_valid(text::trim(*text))) return "Неверный формат телефона";
  return std::nullopt;
}

RussianOrgValidators::Validator RussianOrgValidators::combine(std::vector<Validator> validators) {
  // The list is moved into the returned function, which therefore does not depend on the caller's
  // vector. The return type is written out because the body returns both an optional and nullopt,
  // which could not be deduced as one type.
  return [validators =
              std::move(validators)](std::optional<std::string_view> text) -> std::optional<std::string> {
    for (const Validator& validator : validators) {
      // Empty entries are skipped, as calling one would throw. The first message ends the loop, so
      // the order of the list decides which error shows, and an empty list passes everything.
      if (!validator) continue;
      if (auto message = validator(text)) return message;
    }
    return std::nullopt;
  };
}

RussianOrgValidators::Validator RussianOrgValidators::required(std::string field_label) {
  // The lambda owns the label as a string, because validate_required() takes only a view of it on
  // each later call.
  return [label = std::move(field_label)](std::optional<std::string_view> text) {
    return validate_required(text, label);
  };
}

}  // namespace app
