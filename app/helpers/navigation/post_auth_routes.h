// The landing rules after sign-in: where a user lands (a remembered page,
// else a default by role) and which pages are remembered at all. Pure
// functions of their arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The pages only privileged users (root or admin) may land on.
const std::vector<std::string>& restricted_landing_routes();

// The path of a route text, trimmed: "/app/issues/mine?tab=2" gives
// "/app/issues/mine". A text that does not read as a URI reference, or whose
// path is empty, gives the trimmed text.
std::string normalize_app_route(std::string_view route);

// Not "", "/", "/auth/..." or "/error/..."; otherwise whether it is an
// "/app/" page.
bool should_remember_app_route(std::string_view route);

// "/app/ws" and everything below it.
bool is_workspace_session_route(std::string_view route);

// A remembered page the user may land on: remembered at all, not inside a
// workspace, not the broadcast page, restricted pages only for privileged
// users, the promo codes page only with the root role.
bool is_restorable_home_route(std::string_view route, bool privileged, bool holds_root);

// The remembered page when restorable, else the workspace list for users,
// the member list for privileged users, else "/".
std::string resolve_post_auth_route(bool privileged, bool user, const std::optional<std::string>& last_route,
                                    bool holds_root);

}  // namespace app
