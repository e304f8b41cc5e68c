#include "app/helpers/utils/validators/phone_utils.h"

#include <algorithm>

#include "app/helpers/utils/validators/unicode_text.h"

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

// Offset (code points, which here are bytes: the mask is ASCII) of the caret
// that has `digits` digits of `shown` before it. Leaning left puts it right
// after the last of them; leaning right puts it just before the next digit,
// or at the end when there is none.
int caret_after_digits(std::string_view shown, int digits, bool lean_left) {
  if (digits <= 0 && lean_left) return 0;
  int seen = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] < '0' || shown[i] > '9') continue;
    if (lean_left && ++seen == digits) return static_cast<int>(i) + 1;
    if (!lean_left && seen++ == digits) return static_cast<int>(i);
  }
  return static_cast<int>(shown.size());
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
  return stored.size() == kStoredLength && stored.front() == '8';
}

std::string PhoneUtils::to_display_format(std::string_view text) {
  return mask(normalize_to_storage(text));
}

TextEditValue PhoneInputFormatter::format_edit_update(const TextEditValue& old_value,
                                                      const TextEditValue& new_value) const {
  const icu::UnicodeString source = text::to_unicode(new_value.text);
  const int caret = std::clamp(new_value.caret, 0, text::length(source));

  std::string digits;
  int digits_before_caret = 0;
  int index = 0;
  for (int32_t i = 0; i < source.length(); i += U16_LENGTH(source.char32At(i)), ++index) {
    const UChar32 c = source.char32At(i);
    if (!text::is_ascii_digit(c)) continue;
    digits.push_back(static_cast<char>(c));
    if (index < caret) ++digits_before_caret;
  }
  if (digits.empty()) return {};

  if (digits.front() == '7') {
    digits.front() = '8';
  } else if (digits.front() != '8') {
    digits.insert(digits.begin(), '8');
    // The added "8" stands before the caret unless the caret is at the very start.
    if (digits_before_caret > 0) ++digits_before_caret;
  }
  if (digits.size() > kStoredLength) digits.resize(kStoredLength);
  digits_before_caret = std::min(digits_before_caret, static_cast<int>(digits.size()));

  // A backspace (the text got shorter and the caret moved left) leans left so
  // that a deleted separator is stepped over; typing, pasting and the delete
  // key lean right, which puts the caret at the end when typing at the end.
  const int old_length = text::length(old_value.text);
  const bool backspace = text::length(source) < old_length && caret < old_value.caret;

  TextEditValue result;
  result.text = mask(digits);
  result.caret = caret_after_digits(result.text, digits_before_caret, backspace);
  return result;
}

}  // namespace app
