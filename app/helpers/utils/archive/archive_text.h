// Text helpers of the archive and file-name code: trimming, case folding and
// repairing names whose bytes are not valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace app::archive_text {

// Removes white space (Unicode White_Space and U+FEFF) from both ends.
std::string trim(std::string_view text);

// Full Unicode lower case, independent of the process locale.
std::string to_lower(std::string_view text);

// UTF-16 code units of UTF-8 text; malformed sequences become U+FFFD.
std::u16string to_utf16(std::string_view text);

// The bytes read as UTF-8, each malformed sequence replaced by U+FFFD.
std::string make_valid_utf8(std::string_view bytes);

// Lower-cased UTF-16 code units: the sort key of listed entries, compared
// unit by unit.
std::u16string lower_utf16(std::string_view text);

inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace app::archive_text
