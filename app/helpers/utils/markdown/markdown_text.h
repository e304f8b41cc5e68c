// Small text helpers shared by the markdown pieces. All offsets are byte
// offsets into UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app::markdown_text {

// CR LF and then every lone CR become LF.
std::string normalize_line_breaks(std::string_view text);

// Same as normalize_line_breaks, and for every byte of the result the offset
// of the byte it came from in `text` (so positions found in the normalised
// text can be applied to the original).
std::string normalize_line_breaks(std::string_view text, std::vector<std::size_t>& origin);

// Trims the Unicode White_Space characters and U+FEFF at both ends, the set a
// user sees as blank.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);

// Trims only the given ASCII characters.
std::string_view trim_chars(std::string_view text, std::string_view chars);

std::string to_lower_ascii(std::string_view text);

// Splits at every occurrence of `sep`; an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char sep);

std::string join(const std::vector<std::string>& pieces, std::string_view sep);

// Limits `offset` to the text and moves it back to the start of the UTF-8
// sequence it points into, so a cut there never splits a character.
std::size_t clamp_offset(std::string_view text, std::size_t offset);

// Replaces invalid UTF-8 sequences by U+FFFD (GTK and ICU need valid text).
std::string make_valid_utf8(std::string_view text);

}  // namespace app::markdown_text
