// A compiled ICU regular expression with the few operations the markdown code
// needs. The dialect's patterns are written for JavaScript engines; the
// fragments below give their character classes the JavaScript meaning
// (\s is JavaScript's white space, \d and \w are ASCII only).
#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace app {

namespace icu_class {
// JavaScript's \s and \S.
inline constexpr std::string_view kSpace = R"([\t\n\x{0B}\f\r\p{Zs}\x{2028}\x{2029}\x{FEFF}])";
inline constexpr std::string_view kNotSpace = R"([^\t\n\x{0B}\f\r\p{Zs}\x{2028}\x{2029}\x{FEFF}])";
// JavaScript's \w; case folding is switched off inside so a case-insensitive
// pattern does not widen it to the Kelvin sign or the long s.
inline constexpr std::string_view kWord = R"((?-i:[A-Za-z0-9_]))";
}  // namespace icu_class

class IcuRegex {
 public:
  enum Flags : uint32_t {
    kNone = 0,
    kMultiLine = UREGEX_MULTILINE,
    kIgnoreCase = UREGEX_CASE_INSENSITIVE,
    kDotAll = UREGEX_DOTALL,
  };

  // Lines end only at LF (the texts are normalised before matching). Throws
  // std::logic_error when the pattern does not compile: that is a bug.
  explicit IcuRegex(std::string_view pattern, uint32_t flags = kNone);

  // Whether the pattern matches anywhere in `text`.
  bool search(const icu::UnicodeString& text) const;
  bool search(std::string_view utf8) const;

  // Whether the pattern matches the whole of `text`; on success `group` (when
  // given) receives capture group `group_index` (empty when it took no part).
  bool full_match(const icu::UnicodeString& text, icu::UnicodeString* group = nullptr,
                  int group_index = 1) const;

  // Replaces every match by `replacement` taken literally.
  icu::UnicodeString replace_all(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const;

  // Replaces every match by its first capture group, or by nothing when the
  // group took no part in the match.
  icu::UnicodeString replace_with_group(const icu::UnicodeString& text) const;

  std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& text) const;

 private:
  std::unique_ptr<icu::RegexPattern> pattern_;
};

icu::UnicodeString to_unicode(std::string_view utf8);
std::string to_utf8(const icu::UnicodeString& text);

}  // namespace app
