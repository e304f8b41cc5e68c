/*
 * Converts UTF-8 to ICU strings and back, and does trimming, case mapping, length counting and
 * whole-text matching on the ICU form. The UTF-8 overloads convert, call the ICU overload and,
 * where they return text, convert back. ICU indexes UTF-16 units, so trim steps by whole code
 * points.
 */
#include "app/helpers/utils/validators/unicode_text.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <stdexcept>

namespace app::text {

namespace {

bool is_trimmed_space(UChar32 c) {
  // U+FEFF is tested by itself because it lacks the Unicode White_Space property.
  return u_isUWhiteSpace(c) || c == 0xFEFF;
}

}  // namespace

icu::UnicodeString to_unicode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString trim(const icu::UnicodeString& text) {
  int32_t begin = 0;
  int32_t end = text.length();
  while (begin < end) {
    const UChar32 c = text.char32At(begin);
    if (!is_trimmed_space(c)) break;
    // Two units for a character outside the BMP, one otherwise, so begin does not land inside a
    // surrogate pair.
    begin += U16_LENGTH(c);
  }
  // Stops at begin, so a text of spaces only gives an empty result.
  while (end > begin) {
    const int32_t last = text.moveIndex32(end, -1);
    if (!is_trimmed_space(text.char32At(last))) break;
    end = last;
  }
  return icu::UnicodeString(text, begin, end - begin);
}

std::string trim(std::string_view utf8) {
  return to_utf8(trim(to_unicode(utf8)));
}

icu::UnicodeString to_lower(const icu::UnicodeString& text) {
  icu::UnicodeString lower(text);
  lower.toLower(icu::Locale::getRoot());
  return lower;
}

std::string to_lower(std::string_view utf8) {
  return to_utf8(to_lower(to_unicode(utf8)));
}

icu::UnicodeString to_upper(const icu::UnicodeString& text) {
  icu::UnicodeString upper(text);
  upper.toUpper(icu::Locale::getRoot());
  return upper;
}

int length(const icu::UnicodeString& text) {
  return text.countChar32();
}

int length(std::string_view utf8) {
  return length(to_unicode(utf8));
}

bool is_ascii_digit(UChar32 c) {
  // Digits of other scripts, such as U+0663, are refused.
  return c >= u'0' && c <= u'9';
}

Regex::Regex(std::u16string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error{};
  const icu::UnicodeString source(pattern.data(), static_cast<int32_t>(pattern.size()));
  pattern_.reset(icu::RegexPattern::compile(source, 0, parse_error, status));
  if (U_FAILURE(status) || !pattern_) {
    throw std::logic_error(
        fmt::format("bad pattern at offset {}: {}", parse_error.offset, u_errorName(status)));
  }
}

bool Regex::matches_whole(const icu::UnicodeString& text) const {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(text, status));
  // A matcher that ICU cannot create or run counts as no match; no error is reported.
  if (U_FAILURE(status) || !matcher) return false;
  const bool result = matcher->matches(status);
  return U_SUCCESS(status) && result;
}

}  // namespace app::text
