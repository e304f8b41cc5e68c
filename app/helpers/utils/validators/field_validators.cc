/*
 * Checks the text of a single form field and answers an error message, or none when the text
 * passes. Both email validators let empty text through, rely on the syntax check in MyStringUtils
 * and word their errors through the translation function given at construction. The length and
 * name validators build fixed English messages instead, and they measure an empty text as length
 * 0, so it can fail their minimum.
 */
#include "app/helpers/utils/validators/field_validators.h"

#include <fmt/format.h>

#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

namespace {

// Calling an empty std::function throws, so it is tested first and the key itself becomes the
// message.
std::string translated(const Translate& translate, std::string_view key) {
  return translate ? translate(key) : std::string(key);
}

}  // namespace

MyEmailValidator::MyEmailValidator(Translate translate) : translate_(std::move(translate)) {}

std::optional<std::string> MyEmailValidator::validate(std::optional<std::string_view> text) const {
  if (!text || text->empty()) return std::nullopt;
  if (!MyStringUtils::is_email(*text)) return translated(translate_, "invalid_email");
  return std::nullopt;
}

MyRussianEmailValidator::MyRussianEmailValidator(Translate translate) : translate_(std::move(translate)) {}

std::optional<std::string> MyRussianEmailValidator::validate(std::optional<std::string_view> text) const {
  if (!text || text->empty()) return std::nullopt;
  if (!MyStringUtils::is_email(*text)) return translated(translate_, "invalid_email");
  // Comes after the syntax check, so a malformed address gets the general message and only a
  // well-formed one outside the accepted zones gets this one.
  if (!MyStringUtils::is_russian_domain_email(*text)) return translated(translate_, "invalid_ru_email");
  return std::nullopt;
}

std::optional<std::string> MyLengthValidator::validate(std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  const int length = text::length(*text);
  const bool short_messages = options_.short_messages;
  if (options_.exact && length != *options_.exact) {
    return fmt::format("{}{} characters", short_messages ? "Need " : "Need exact ", *options_.exact);
  }
  // The bounds themselves pass: with min 3 and max 5, lengths 3 to 5 give no message.
  if (options_.min && length < *options_.min) {
    return fmt::format("{}{} characters", short_messages ? "Need " : "Longer than ", *options_.min);
  }
  if (options_.max && length > *options_.max) {
    return fmt::format("{}{} characters", short_messages ? "Only " : "Lesser than ", *options_.max);
  }
  return std::nullopt;
}

std::optional<std::string> MyNameValidator::validate(std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  const int length = text::length(*text);
  if (length < min_) return fmt::format("Name should be at least {} characters long", min_);
  if (length > max_) return fmt::format("Name should be at most {} characters long", max_);
  return std::nullopt;
}

}  // namespace app
