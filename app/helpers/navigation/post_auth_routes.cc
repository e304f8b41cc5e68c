/*
 * Picks the first page after sign-in with plain string rules. Route texts are reduced to a bare
 * path by normalize_app_route, and the predicates compare that path with prefixes and fixed names.
 * resolve_post_auth_route passes the last route through is_restorable_home_route, which builds on
 * should_remember_app_route, and falls back to a default by role when the route is refused.
 * Nothing is kept between calls but the constant list of restricted routes.
 */
#include "app/helpers/navigation/post_auth_routes.h"

#include <algorithm>
#include <cctype>

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool valid_escapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // A "%" needs two characters after it: in "a%4", i is 1 and the size 3, so 1 + 2 >= 3 rejects
    // the text before either digit is read.
    if (i + 2 >= text.size()) return false;
    if (!std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return false;
    }
    i += 2;
  }
  return true;
}

// The length of a leading "scheme:", or 0.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The colon counts: "https:" has it at index 5 and gives 6, the number of characters the
    // caller removes.
    if (c == ':') return i + 1;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

}  // namespace

const std::vector<std::string>& restricted_landing_routes() {
  static const std::vector<std::string> routes{
      "/app/contact/member_list",  "/app/contact/org_list", "/app/admin/unit_list",
      "/app/admin/workspace_list", "/app/admin/tariffs",    "/app/admin/promo",
      "/app/admin/issues",         "/app/admin/broadcasts", "/app/admin/broadcast-templates",
      "/app/admin/inbox"};
  return routes;
}

std::string normalize_app_route(std::string_view route) {
  const std::string trimmed = trim_ascii(route);
  if (trimmed.empty()) return trimmed;
  // `rest` only points into `trimmed`, which must stay alive and unchanged until the path is
  // copied out.
  std::string_view rest = trimmed;
  if (rest.find_first_of(" \t\r\n\"<>\\^`{|}") != std::string_view::npos || !valid_escapes(rest)) {
    return trimmed;
  }
  rest = rest.substr(0, rest.find('#'));
  rest = rest.substr(0, rest.find('?'));
  if (const std::size_t scheme = scheme_length(rest); scheme > 0) rest.remove_prefix(scheme);
  if (starts_with(rest, "//")) {
    // The search starts after the two slashes: in "//host/app/issues" it finds index 6 and leaves
    // "/app/issues". A host with no path leaves nothing, so the trimmed input is returned.
    const std::size_t path = rest.find('/', 2);
    rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  }
  std::string path = trim_ascii(rest);
  return path.empty() ? trimmed : path;
}

bool should_remember_app_route(std::string_view route) {
  const std::string path = normalize_app_route(route);
  if (path.empty() || path == "/") return false;
  if (starts_with(path, "/auth/") || starts_with(path, "/error/")) return false;
  return starts_with(path, "/app/");
}

bool is_workspace_session_route(std::string_view route) {
  const std::string path = normalize_app_route(route);
  // The slash in the prefix keeps siblings such as "/app/wsx" from matching.
  return path == "/app/ws" || starts_with(path, "/app/ws/");
}

bool is_restorable_home_route(std::string_view route, bool privileged, bool holds_root) {
  const std::string path = normalize_app_route(route);
  if (!should_remember_app_route(path)) return false;
  if (is_workspace_session_route(path)) return false;
  if (path == "/app/notifications/broadcast") return false;
  const auto& restricted = restricted_landing_routes();
  if (std::find(restricted.begin(), restricted.end(), path) != restricted.end() && !privileged) return false;
  // Reached only by privileged users, since this path is also in the restricted list; holding root
  // without `privileged` is not enough.
  if (path == "/app/admin/promo") return holds_root;
  return true;
}

std::string resolve_post_auth_route(bool privileged, bool user, const std::optional<std::string>& last_route,
                                    bool holds_root) {
  if (last_route) {
    const std::string last = trim_ascii(*last_route);
    if (!last.empty() && is_restorable_home_route(last, privileged, holds_root))
      return normalize_app_route(last);
  }
  // Tested before `privileged`, so someone with both roles lands on the workspace list.
  if (user) return "/app/workspace/list";
  if (privileged) return "/app/contact/member_list";
  return "/";
}

}  // namespace app
