// The diagnostic log: GLib's log under the domain "quenlo". Routine lines are
// info (shown with G_MESSAGES_DEBUG=quenlo), problems are warnings. This is
// the developer's log; what support needs goes to the support log instead.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace app {

void log_diagnostic(std::string_view name, std::string_view line);
void log_problem(std::string_view name, std::string_view line);

// A failure's text for such a line: what() of a standard exception,
// "unknown failure" otherwise.
std::string describe_failure(const std::exception_ptr& error);

}  // namespace app
