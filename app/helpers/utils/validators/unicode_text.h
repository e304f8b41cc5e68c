#pragma once

// Small ICU helpers shared by the validators. Every length and position they
// report counts Unicode code points (see docs/text-rules.md).

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

namespace app::text {

// Invalid UTF-8 never fails: each bad sequence becomes U+FFFD.
icu::UnicodeString to_unicode(std::string_view utf8);
std::string to_utf8(const icu::UnicodeString& text);

// Removes Unicode white space (and U+FEFF) from both ends.
icu::UnicodeString trim(const icu::UnicodeString& text);
std::string trim(std::string_view utf8);

// Full Unicode lower-casing with the root locale, so the result does not
// depend on the user's language.
icu::UnicodeString to_lower(const icu::UnicodeString& text);
std::string to_lower(std::string_view utf8);
icu::UnicodeString to_upper(const icu::UnicodeString& text);

// Length in code points.
int length(const icu::UnicodeString& text);
int length(std::string_view utf8);

bool is_ascii_digit(UChar32 c);

// A compiled ICU pattern that is matched against the whole text. The patterns
// of this library are fixed texts, so a pattern that does not compile is a
// programming error and throws std::logic_error at construction.
class Regex {
 public:
  explicit Regex(std::u16string_view pattern);

  bool matches_whole(const icu::UnicodeString& text) const;

 private:
  std::unique_ptr<icu::RegexPattern> pattern_;
};

}  // namespace app::text
