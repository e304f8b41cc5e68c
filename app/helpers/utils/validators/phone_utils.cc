/*
 * Reduces phone input to its ASCII digits and builds either the stored form or the display mask
 * from them. PhoneUtils works on a whole number and adds the leading "8" only when there are
 * exactly 10 digits. The input formatter sees numbers still being typed, so it applies its own
 * prefix rule at any length before using the same mask.
 */
#include "app/helpers/utils/validators/phone_utils.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::size_t kStoredLength = 11;

// ASCII digits only: other scripts' digits are dropped like any other symbol.
std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

std::string mask(std::string_view stored) {
  const std::size_t n = std::min(stored.size(), kStoredLength);
  if (n == 0) return {};
  // Needs from <= n, or the unsigned subtraction would wrap; the n > ... test before each call
  // ensures it. For "89123", part(1, 4) gives "912" and part(4, 7) gives "3", which shows as "8
  // (912) 3".
  const auto part = [&](std::size_t from, std::size_t to) {
    return stored.substr(from, std::min(n, to) - from);
  };
  std::string shown = "8";
  if (n > 1) (shown += " (") += part(1, 4);
  if (n > 3) shown += ")";
  if (n > 4) (shown += " ") += part(4, 7);
  if (n > 7) (shown += "-") += part(7, 9);
  if (n > 9) (shown += "-") += part(9, 11);
  return shown;
}

}  // namespace

std::string PhoneUtils::normalize_to_storage(std::string_view text) {
  std::string digits = digits_of(text);
  if (digits.size() == 10) return "8" + digits;
  if (digits.size() == 11 && digits.front() == '7') digits.front() = '8';
  return digits;
}

bool PhoneUtils::is_valid(std::string_view text) {
  const std::size_t count = digits_of(text).size();
  if (count != 10 && count != 11) return false;
  const std::string stored = normalize_to_storage(text);
  // Ten digits always pass, having just received their "8"; eleven pass only if they began with
  // "7" or "8".
  return stored.size() == kStoredLength && stored.front() == '8';
}

std::string PhoneUtils::to_display_format(std::string_view text) {
  return mask(normalize_to_storage(text));
}

TextEditValue PhoneInputFormatter::format_edit_update(const TextEditValue& old_value,
                                                      const TextEditValue& new_value) const {
  static_cast<void>(old_value);
  std::string digits = digits_of(new_value.text);
  // Text without digits clears the field, and front() below needs at least one digit.
  if (digits.empty()) return {};
  if (digits.front() == '7') {
    digits.front() = '8';
  } else if (digits.front() != '8') {
    // Typing "9" into an empty field gives "89", shown as "8 (9".
    digits.insert(digits.begin(), '8');
  }
  // Cut after the prefix is added, so an inserted "8" counts towards the eleven digits.
  if (digits.size() > kStoredLength) digits.resize(kStoredLength);
  // The mask is ASCII: its length in bytes is its length in characters.
  TextEditValue result;
  result.text = mask(digits);
  result.caret = static_cast<int>(result.text.size());
  return result;
}

}  // namespace app
