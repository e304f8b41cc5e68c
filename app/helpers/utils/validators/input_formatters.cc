/*
 * Rewrites a text field's value after an edit and moves the caret to match. The digit and decimal
 * formatters work from the new value alone, while the length limit also looks at the old one to
 * decide between refusing an edit and cutting it. Carets count code points but ICU strings are
 * indexed in UTF-16 units, so the two are tracked separately.
 */
#include "app/helpers/utils/validators/input_formatters.h"

#include <algorithm>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

namespace {

int clamp_caret(int caret, int length) {
  return std::clamp(caret, 0, length);
}

}  // namespace

TextEditValue DigitsOnlyFormatter::format_edit_update(const TextEditValue& /*old_value*/,
                                                      const TextEditValue& new_value) const {
  const icu::UnicodeString source = text::to_unicode(new_value.text);
  const int caret = clamp_caret(new_value.caret, text::length(source));
  TextEditValue result;
  int index = 0;
  // i steps over one or two UTF-16 units per character, while index counts characters and so can
  // be compared with the caret.
  for (int32_t i = 0; i < source.length(); i += U16_LENGTH(source.char32At(i)), ++index) {
    const UChar32 c = source.char32At(i);
    if (!text::is_ascii_digit(c)) continue;
    result.text.push_back(static_cast<char>(c));
    // Only kept characters before the old caret move the new one: "a1b2" with the caret at 3
    // becomes "12" with the caret at 1.
    if (index < caret) ++result.caret;
  }
  return result;
}

TextEditValue DecimalPrefixFormatter::format_edit_update(const TextEditValue& /*old_value*/,
                                                         const TextEditValue& new_value) const {
  // Every kept character is ASCII, so bytes and code points agree.
  std::size_t kept = 0;
  bool separator = false;
  for (const char c : new_value.text) {
    if (c >= '0' && c <= '9') {
      ++kept;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      ++kept;
    } else {
      break;
    }
  }
  TextEditValue result{new_value.text.substr(0, kept), 0};
  result.caret = clamp_caret(new_value.caret, static_cast<int>(kept));
  return result;
}

TextEditValue LengthLimitingFormatter::format_edit_update(const TextEditValue& old_value,
                                                          const TextEditValue& new_value) const {
  const icu::UnicodeString source = text::to_unicode(new_value.text);
  const int length = text::length(source);
  const int limit = std::max(max_length_, 0);
  if (length <= limit) return {new_value.text, clamp_caret(new_value.caret, length)};
  const icu::UnicodeString old_text = text::to_unicode(old_value.text);
  const int old_length = text::length(old_text);
  // The field was already full, so the old text and caret come back: with a limit of 5, turning
  // "abcde" into "abXcde" leaves "abcde".
  if (old_length == limit) return {text::to_utf8(old_text), clamp_caret(old_value.caret, old_length)};
  // moveIndex32 turns the limit in code points into a UTF-16 index, so the cut never splits a
  // surrogate pair.
  const icu::UnicodeString cut(source, 0, source.moveIndex32(0, limit));
  return {text::to_utf8(cut), clamp_caret(new_value.caret, limit)};
}

TextEditValue apply_formatters(const std::vector<std::shared_ptr<const InputFormatter>>& formatters,
                               const TextEditValue& old_value, TextEditValue new_value) {
  for (const auto& formatter : formatters) {
    // Every formatter gets the same old_value, the one before the edit; null entries are skipped.
    if (formatter) new_value = formatter->format_edit_update(old_value, new_value);
  }
  return new_value;
}

}  // namespace app
