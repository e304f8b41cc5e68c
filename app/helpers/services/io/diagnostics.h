// The diagnostic log: GLib's log under the domain "quenlo". Routine lines are
// info (shown with G_MESSAGES_DEBUG=quenlo), problems are warnings. This is
// the developer's log; what support needs goes to the support log instead.
#pragma once

#include <string_view>

namespace app {

void log_diagnostic(std::string_view name, std::string_view line);
void log_problem(std::string_view name, std::string_view line);

}  // namespace app
