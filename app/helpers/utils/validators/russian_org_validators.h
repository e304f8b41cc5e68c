#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Checks of organisation requisites in the administrators' dialogs. Their
// messages are fixed Russian texts, shown as they are. Only the form of a
// requisite is checked here: no check digit is computed.
//
// A value passes an optional check when it is empty as typed; otherwise the
// trimmed text is checked, so a text of spaces only fails the digit tests
// (KPP alone lets it pass).
class RussianOrgValidators {
 public:
  using Validator = std::function<std::optional<std::string>(std::optional<std::string_view>)>;

  static std::optional<std::string> validate_required(std::optional<std::string_view> text,
                                                      std::string_view field_label);
  // A decimal whole number, optionally signed, that fits 64 bits and is not negative.
  static std::optional<std::string> validate_positive_integer(std::optional<std::string_view> text);
  static std::optional<std::string> validate_kpp(std::optional<std::string_view> text);
  static std::optional<std::string> validate_bik(std::optional<std::string_view> text);
  static std::optional<std::string> validate_correspondent_account(std::optional<std::string_view> text);
  // Required, unlike the other account and bank fields.
  static std::optional<std::string> validate_settlement_account(std::optional<std::string_view> text);
  static std::optional<std::string> validate_email(std::optional<std::string_view> text);
  static std::optional<std::string> validate_phone(std::optional<std::string_view> text);

  // Runs the validators in order and answers the first message.
  static Validator combine(std::vector<Validator> validators);
  // validate_required bound to a label, for use with combine().
  static Validator required(std::string field_label);
};

}  // namespace app
