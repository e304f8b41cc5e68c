/*
 * Normalises text through ICU and GLib. Trimming works on the original bytes; the case and UTF-16
 * helpers convert a copy.
 */
#include "app/helpers/utils/archive/archive_text.h"

#include <glib.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace app::archive_text {
namespace {

// U+FEFF lacks the White_Space property, hence the separate test.
bool is_trimmed_space(UChar32 c) {
  return c == 0xFEFF || u_isUWhiteSpace(c);
}

}  // namespace

// Steps by whole code points from each end; a malformed sequence stops the scan and is kept. The
// bytes C2 A0 61 20 move begin to 2 and end to 3, leaving "a".
std::string trim(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !is_trimmed_space(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !is_trimmed_space(c)) break;
    end = prev;
  }
  return std::string(text.substr(begin, end - begin));
}

// The length may change: U+0130 takes two bytes and its lower case three.
std::string to_lower(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::u16string to_utf16(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

std::string make_valid_utf8(std::string_view bytes) {
  // Validation also fails on an embedded NUL, which the repair replaces, so reading the result as
  // a C string loses nothing.
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return std::string(bytes);
  std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), &g_free);
  return std::string(valid.get());
}

// Surrogates compare by their own value: U+1F600 starts with D83D and sorts before U+FF41.
std::u16string lower_utf16(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  u.toLower(icu::Locale::getRoot());
  return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

}  // namespace app::archive_text
