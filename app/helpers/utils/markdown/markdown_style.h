// Colours and sizes of the styled spans ("<span style=...>") of the markdown
// dialect: reading what users and older editors wrote, and writing the one
// form the editor produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct MarkdownInlineStyle {
  std::optional<std::string> color_hex;  // "#" and six upper-case hex digits
  std::optional<int> font_size;          // whole pixels, 10..48
  bool operator==(const MarkdownInlineStyle&) const = default;
};

inline constexpr int kMarkdownMinFontSize = 10;
inline constexpr int kMarkdownMaxFontSize = 48;

// "#abc", "abc", "#a1b2c3" and the like to "#AABBCC"; nothing for anything else.
std::optional<std::string> normalize_markdown_color_hex(std::optional<std::string_view> color);

// The opaque ARGB value (alpha FF) of a colour text.
std::optional<uint32_t> markdown_color_value(std::string_view color);

// Reads a style attribute; later declarations replace earlier ones, and an
// invalid one clears what an earlier valid one set.
MarkdownInlineStyle parse_markdown_inline_style(std::string_view style);

// "color:#RRGGBB;font-size:Npx" with the parts that are present and valid, in
// that order; empty when neither is.
std::string markdown_inline_style_attribute(std::optional<std::string_view> color,
                                            std::optional<double> font_size);

// The size as written in a style (a whole number in range after rounding).
std::optional<int> markdown_font_size(double size);

}  // namespace app
