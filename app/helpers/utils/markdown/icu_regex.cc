/*
 * Runs compiled ICU patterns over UTF-16 text to search, match whole strings and replace. Each
 * operation asks for a fresh matcher, so match state lives in the call and not in the shared
 * pattern. ICU reports trouble through status codes; a bad pattern becomes std::logic_error at
 * construction, and a failure while matching becomes std::runtime_error.
 */
#include "app/helpers/utils/markdown/icu_regex.h"

#include <stdexcept>

namespace app {
namespace {

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// A group that took no part starts at -1 and gives empty text; an index the pattern does not have
// sets the status and gives empty text too, without throwing.
icu::UnicodeString group_text(icu::RegexMatcher& m, int group) {
  UErrorCode status = U_ZERO_ERROR;
  if (m.start(group, status) < 0 || U_FAILURE(status)) return {};
  icu::UnicodeString out = m.group(group, status);
  return U_FAILURE(status) ? icu::UnicodeString() : out;
}

// Copies the text between matches and lets `emit` append what stands for each match. Replacing "b"
// by "x" in "abcb" appends "a", "x", "c", "x" and an empty tail.
template <typename Emit>
icu::UnicodeString replace_each(const IcuRegex& re, const icu::UnicodeString& text, Emit emit) {
  auto m = re.matcher(text);
  icu::UnicodeString out;
  int32_t last = 0;
  UErrorCode status = U_ZERO_ERROR;
  while (m->find(status) && U_SUCCESS(status)) {
    const int32_t start = m->start(status);
    const int32_t end = m->end(status);
    check(status, "regular expression");
    out.append(text, last, start - last);
    emit(*m, out);
    last = end;
  }
  // The loop also ends when find fails, so this check keeps a half-replaced text from being
  // returned as complete.
  check(status, "regular expression");
  out.append(text, last, text.length() - last);
  return out;
}

}  // namespace

IcuRegex::IcuRegex(std::string_view pattern, uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error{};
  pattern_.reset(
      icu::RegexPattern::compile(to_unicode(pattern), flags | UREGEX_UNIX_LINES, parse_error, status));
  if (U_FAILURE(status) || !pattern_) {
    throw std::logic_error("bad regular expression " + std::string(pattern) + ": " + u_errorName(status));
  }
}

// The matcher refers to `text` and to this pattern without copying them, so both must outlive it.
std::unique_ptr<icu::RegexMatcher> IcuRegex::matcher(const icu::UnicodeString& text) const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(text, status));
  check(status, "regular expression");
  return m;
}

bool IcuRegex::search(const icu::UnicodeString& text) const {
  auto m = matcher(text);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->find(status);
  check(status, "regular expression");
  return found;
}

bool IcuRegex::search(std::string_view utf8) const {
  return search(to_unicode(utf8));
}

bool IcuRegex::full_match(const icu::UnicodeString& text, icu::UnicodeString* group, int group_index) const {
  auto m = matcher(text);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->matches(status);
  check(status, "regular expression");
  if (found && group) *group = group_text(*m, group_index);
  return found;
}

icu::UnicodeString IcuRegex::replace_all(const icu::UnicodeString& text,
                                         const icu::UnicodeString& replacement) const {
  return replace_each(*this, text,
                      [&](icu::RegexMatcher&, icu::UnicodeString& out) { out.append(replacement); });
}

icu::UnicodeString IcuRegex::replace_with_group(const icu::UnicodeString& text) const {
  return replace_each(*this, text,
                      [](icu::RegexMatcher& m, icu::UnicodeString& out) { out.append(group_text(m, 1)); });
}

icu::UnicodeString to_unicode(std::string_view utf8) {
  // Ill-formed UTF-8 becomes U+FFFD, so such input does not round-trip through to_utf8.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace app
