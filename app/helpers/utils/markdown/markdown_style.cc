/*
 * Converts colours and font sizes of styled spans between user text and one normal form.
 * parse_markdown_inline_style cuts a style attribute into declarations and
 * markdown_inline_style_attribute writes one. Both go through normalize_markdown_color_hex and
 * markdown_font_size, so reading and writing share the same limits. A value that does not fit
 * gives an empty optional or a left-out part, not an error.
 */
#include "app/helpers/utils/markdown/markdown_style.h"

#include <glib.h>

#include <cmath>
#include <string>

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

bool is_hex(char c) {
  return g_ascii_isxdigit(c);
}

// A decimal number as a user writes it: sign, digits with an optional
// fraction, optional exponent. Hexadecimal, "inf" and "nan" are refused.
std::optional<double> parse_decimal(std::string_view text) {
  text = markdown_text::trim(text);
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && g_ascii_isdigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && g_ascii_isdigit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && g_ascii_isdigit(text[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // g_ascii_strtod needs a terminated string and ignores the locale. "1e999" passes the syntax
  // check above but overflows to infinity and is refused below.
  const std::string copy(text);
  const double value = g_ascii_strtod(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// Doubles each digit of the short form, so "#0f8" becomes "#00FF88". A missing colour counts as
// empty text and fails the length check, as does "##abc", which loses one "#" and keeps four
// characters.
std::optional<std::string> normalize_markdown_color_hex(std::optional<std::string_view> color) {
  std::string_view digits = markdown_text::trim(color.value_or(std::string_view{}));
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  for (char c : digits) {
    if (!is_hex(c)) return std::nullopt;
  }
  std::string out = "#";
  for (char c : digits) {
    const char upper = g_ascii_toupper(c);
    out.push_back(upper);
    if (digits.size() == 3) out.push_back(upper);
  }
  return out;
}

std::optional<uint32_t> markdown_color_value(std::string_view color) {
  const auto hex = normalize_markdown_color_hex(color);
  if (!hex) return std::nullopt;
  // stoul cannot throw here, as it gets six checked hex digits; "#0f8" gives 0xFF00FF88.
  return 0xFF000000u | static_cast<uint32_t>(std::stoul(hex->substr(1), nullptr, 16));
}

std::optional<int> markdown_font_size(double size) {
  // NaN would slip through both range comparisons below, and converting it to int is undefined.
  if (!std::isfinite(size)) return std::nullopt;
  const double rounded = std::round(size);
  // The range applies after rounding: 9.5 gives 10, while 48.5 becomes 49 and is refused.
  if (rounded < kMarkdownMinFontSize || rounded > kMarkdownMaxFontSize) return std::nullopt;
  return static_cast<int>(rounded);
}

MarkdownInlineStyle parse_markdown_inline_style(std::string_view style) {
  MarkdownInlineStyle out;
  for (std::string_view piece : markdown_text::split(style, ';')) {
    const auto parts = markdown_text::split(piece, ':');
    // Skips the empty piece after a final ";" and any value holding another ":"; earlier results
    // stay as they are.
    if (parts.size() != 2) continue;
    const std::string name = markdown_text::to_lower_ascii(markdown_text::trim(parts[0]));
    std::string_view value = markdown_text::trim(parts[1]);
    if (name == "color") {
      out.color_hex = normalize_markdown_color_hex(value);
    } else if (name == "font-size") {
      // The unit is optional, and "14 px" works too because parse_decimal trims again.
      if (value.size() >= 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
      const auto number = parse_decimal(value);
      out.font_size = number ? markdown_font_size(*number) : std::nullopt;
    }
  }
  return out;
}

std::string markdown_inline_style_attribute(std::optional<std::string_view> color,
                                            std::optional<double> font_size) {
  // Built from fixed text, hex digits and a whole number, so it fits between double quotes without
  // escaping. "abc" with 12.4 gives "color:#AABBCC;font-size:12px".
  std::string out;
  if (color) {
    if (const auto hex = normalize_markdown_color_hex(color)) out = "color:" + *hex;
  }
  if (font_size) {
    if (const auto px = markdown_font_size(*font_size)) {
      if (!out.empty()) out += ';';
      out += "font-size:" + std::to_string(*px) + "px";
    }
  }
  return out;
}

}  // namespace app
