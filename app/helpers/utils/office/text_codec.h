// Text helpers shared by the document readers: lossy UTF-8 decoding, UTF-16
// to UTF-8, the two white-space sets the readers need, trimming and Unicode
// lower-casing. All texts handed around are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace app::office_text {

// Decodes bytes as UTF-8; every malformed or truncated sequence (its maximal
// subpart) becomes U+FFFD and decoding goes on. Nothing else is changed.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);
// The same for bytes already held in a string; valid input is moved through.
std::string decode_utf8_lossy(std::string&& bytes);
bool is_valid_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// Decodes the code point at `pos` and moves `pos` past it; an invalid byte
// reads as U+FFFD and advances one byte.
char32_t next_code_point(std::string_view s, std::size_t& pos);

// White space as trimming counts it (Unicode White_Space plus U+FEFF).
bool is_trim_space(char32_t c);
// White space as the `\s` class of ECMAScript patterns counts it.
bool is_pattern_space(char32_t c);

std::string_view trim(std::string_view s);
std::string_view trim_right(std::string_view s);
bool is_blank(std::string_view s);

// Full Unicode lower-casing, locale independent.
std::string to_lower(std::string_view s);

}  // namespace app::office_text
