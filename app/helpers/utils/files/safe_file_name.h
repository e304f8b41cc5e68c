// File names that come from the server or the user (a document's name, a
// conversion's source name, an archive entry) are proposed in the save dialog
// only as a safe base name: what follows the last "/" or "\", without control
// characters or direction overrides, trimmed, at most 255 bytes (the
// extension kept), and never empty, "." or "..".
#pragma once

#include <string>
#include <string_view>

namespace app {

inline constexpr std::size_t kMaxFileNameBytes = 255;

// `fallback` (itself assumed safe) stands in when nothing usable is left.
std::string safe_file_base_name(std::string_view name, std::string_view fallback = "file");

}  // namespace app
