// Which link addresses in rendered markdown may be opened.
#pragma once

#include <string_view>

namespace app {

// Only absolute http, https and mailto addresses (scheme in any case); empty,
// relative and unparsable addresses and every other scheme are refused.
bool is_safe_broadcast_markdown_link(std::string_view address);

}  // namespace app
