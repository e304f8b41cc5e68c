/*
 * Converts between raw bytes, UTF-8, UTF-16 and code points, and offers white-space tests,
 * trimming and lower-casing on top. sequence_length holds the rules for what counts as well-formed
 * UTF-8; validation, lossy decoding and code point reading all go through it. Trimming walks a
 * text with next_code_point and returns views into the caller's buffer, so that buffer must
 * outlive them. No state is kept between calls.
 */
#include "app/helpers/utils/office/text_codec.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace app::office_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at `i`, or 0 with `bad` set to the
// length of its maximal subpart (at least 1).
std::size_t sequence_length(const unsigned char* p, std::size_t n, std::size_t i, std::size_t& bad) {
  // The caller must pass i < n, as this byte is read unchecked.
  const unsigned char b0 = p[i];
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    // Only the second byte has a narrower range after these leads: E0 and F0 would otherwise allow
    // overlong forms, ED the surrogates and F4 values above 10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or F5 and up cannot start a sequence, so it is bad on its
    // own.
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (i + k >= n) {
      // The input ends inside the sequence. E2 82 at the end gives bad = 2, so both bytes share
      // one replacement.
      bad = k;
      return 0;
    }
    const unsigned char b = p[i + k];
    const unsigned char l = k == 1 ? lo : 0x80;
    const unsigned char h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) {
      // The offending byte is not counted, since it may start a sequence itself: E2 41 gives bad =
      // 1 and the 41 is then read as "A".
      bad = k;
      return 0;
    }
  }
  return need;
}

// Does no checks, so len must be a non-zero result of sequence_length for the same bytes. E2 82 AC
// gives 2000 + 80 + 2C = 20AC (hex).
char32_t decode_sequence(const unsigned char* p, std::size_t len) {
  switch (len) {
    case 1:
      return p[0];
    case 2:
      return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
      return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
  }
}

std::string decode_bytes(const unsigned char* p, std::size_t n) {
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    std::size_t bad;
    const std::size_t len = sequence_length(p, n, i, bad);
    if (len) {
      out.append(reinterpret_cast<const char*>(p + i), len);
      i += len;
    } else {
      append_utf8(out, kReplacement);
      // bad is at least 1, so the loop moves forward on every malformed input.
      i += bad;
    }
  }
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Plain ASCII bytes skip the sequence check.
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad;
    const std::size_t len = sequence_length(p, bytes.size(), i, bad);
    if (!len) return false;
    i += len;
  }
  return true;
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
  return decode_bytes(bytes.data(), bytes.size());
}

std::string decode_utf8_lossy(std::string&& bytes) {
  // Checking first lets well-formed text keep its buffer; only malformed text is rebuilt.
  if (is_valid_utf8(bytes)) return std::move(bytes);
  return decode_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values above 10FFFF have no UTF-8 form, so replacing them here keeps the output
  // well-formed for every caller.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 (hex).
      append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u);  // a lone surrogate turns into U+FFFD there
    }
  }
  return out;
}

char32_t next_code_point(std::string_view s, std::size_t& pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t bad;
  const std::size_t len = sequence_length(p, s.size(), pos, bad);
  if (!len) {
    // Steps one byte, not the whole bad part as decode_bytes does, so a cut-off E2 82 reads as two
    // replacements here. The caller must keep pos below s.size().
    pos += 1;
    return kReplacement;
  }
  const char32_t c = decode_sequence(p + pos, len);
  pos += len;
  return c;
}

bool is_pattern_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_trim_space(char32_t c) {
  // U+0085 is the one character in which the two sets differ.
  return c == 0x85 || is_pattern_space(c);
}

// Scans forward because code points are decoded from their first byte. keep is the end of the last
// character that is not white space, so inner spaces stay and an all-blank text gives an empty
// view.
std::string_view trim_right(std::string_view s) {
  std::size_t keep = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = next_code_point(s, pos);
    if (!is_trim_space(c)) keep = pos;
  }
  return s.substr(0, keep);
}

std::string_view trim(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Decoding advances a copy, so pos still points at the first character to keep when the loop
    // breaks.
    std::size_t next = pos;
    if (!is_trim_space(next_code_point(s, next))) break;
    pos = next;
  }
  return trim_right(s.substr(pos));
}

bool is_blank(std::string_view s) {
  return trim(s).empty();
}

std::string to_lower(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // The root locale keeps results the same on every machine; Turkish rules, for one, would turn
  // "I" into a dotless i.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace app::office_text
