// Invitation links pasted by the user.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The invitation token in what the user pasted: the last non-empty path
// segment of an "http://" or "https://" address, else the trimmed text.
std::string extract_invite_token(std::string_view text);

}  // namespace app
