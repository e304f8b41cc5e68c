/*
 * Works on UTF-8 text by bytes: unifying line breaks, trimming, splitting, joining, limiting
 * offsets and repairing bad sequences. GLib decodes characters where more than ASCII matters, as
 * in trim, on which is_blank rests. Functions that return string_view give windows into the
 * caller's text, which must outlive them.
 */
#include "app/helpers/utils/markdown/markdown_text.h"

#include <glib.h>

#include <memory>

namespace app::markdown_text {
namespace {

// Unicode White_Space plus the byte order mark.
bool is_space_char(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Length of the valid UTF-8 sequence starting at `i`, or 0 when invalid.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto* p = reinterpret_cast<const gchar*>(text.data() + i);
  const gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.size() - i));
  // GLib returns -1 for an invalid sequence and -2 for one that is cut off.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return 0;
  return static_cast<std::size_t>(g_utf8_next_char(p) - p);
}

}  // namespace

std::string normalize_line_breaks(std::string_view text) {
  std::vector<std::size_t> ignored;
  return normalize_line_breaks(text, ignored);
}

// "a\r\nb" gives "a\nb" with origin {0, 1, 3, 4}. The extra last entry maps the end of the result
// to the end of the input, so exclusive end positions can be mapped as well.
std::string normalize_line_breaks(std::string_view text, std::vector<std::size_t>& origin) {
  std::string out;
  out.reserve(text.size());
  origin.clear();
  origin.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      origin.push_back(i);
      out.push_back('\n');
      // Skips the LF of a pair, which would otherwise become a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    origin.push_back(i);
    out.push_back(text[i]);
  }
  origin.push_back(text.size());
  return out;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t len = sequence_length(text, begin);
    // An invalid byte stops the trimming and stays in the text.
    if (len == 0 || !is_space_char(g_utf8_get_char(text.data() + begin))) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Finds the start of the last character by stepping back over continuation bytes. U+3000 is E3
    // 80 80, so start moves from end - 1 to end - 3.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const std::size_t len = sequence_length(text, start);
    // A length other than end - start means stray bytes behind the character, so nothing more is
    // cut.
    if (len != end - start || !is_space_char(g_utf8_get_char(text.data() + start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
  return trim(text).empty();
}

// The characters form a set, not a prefix or suffix; text made up of them alone gives an empty
// view.
std::string_view trim_chars(std::string_view text, std::string_view chars) {
  const std::size_t begin = text.find_first_not_of(chars);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(chars);
  return text.substr(begin, end - begin + 1);
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// "a;;b" gives "a", "" and "b". Empty pieces are kept, so joining with the same separator restores
// the text.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string join(const std::vector<std::string>& pieces, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += sep;
    out += pieces[i];
  }
  return out;
}

// In "é" (C3 A9) offset 1 moves back to 0. Offsets at or past the end return early, so
// text[offset] is within bounds in the loop.
std::size_t clamp_offset(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

std::string make_valid_utf8(std::string_view text) {
  // With an explicit length GLib also rejects NUL bytes, so text holding one goes through the
  // repair.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
  return valid ? std::string(valid.get()) : std::string();
}

}  // namespace app::markdown_text
