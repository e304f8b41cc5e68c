// Trimming and case folding of identifiers, codes and keys: ASCII only, so
// the result never depends on the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Without leading and trailing ASCII white space.
std::string trim_ascii(std::string_view text);
// ASCII letters in lower case, everything else unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace app
