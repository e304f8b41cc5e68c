// The left bar's menus as data: which sections and entries the signed-in
// account's roles allow, outside a workspace and inside one, and where the
// brand (the logo) leads. The route guards still check every route when it
// is opened; the menu only leaves out what would be refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/helpers/theme/icons.h"
#include "app/utils/acl/acl.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

// The three role conditions, evaluated on every build of the bar.
struct MenuRoles {
  bool user = false;
  bool privileged = false;  // root or admin
  bool root = false;

  // From the account's role bits (nothing: signed out or unknown, no role).
  static MenuRoles of(const std::optional<Acl>& acl, const AclRoleBits& bits);
  friend bool operator==(const MenuRoles&, const MenuRoles&) = default;
};

struct MenuEntry {
  std::string label_key;
  std::string route;
  Glyph glyph;
  bool issue_badge = false;  // carries the administrators' open-issue count
};

struct MenuSection {
  std::string heading_key;
  int gap_before = 0;
  std::vector<MenuEntry> entries;
};

struct LeftMenu {
  bool workspace = false;  // the workspace menu, ending with the exit entry
  std::vector<MenuSection> sections;

  std::vector<const MenuEntry*> entries() const;
};

inline constexpr const char* kWorkspaceExitKey = "ws_nav_exit";

// The workspace menu while a workspace session is connected (whatever the
// roles); the default menu for the roles otherwise.
LeftMenu build_left_menu(const MenuRoles& roles, bool workspace_connected);

// Where a tap on the brand leads: the warehouses inside a workspace, else the
// workspace list for users, the members list for administrators, else home.
std::string brand_route(bool workspace_connected, const MenuRoles& roles);

// An entry is current only when the current route is exactly its route.
inline bool is_current_entry(const MenuEntry& entry, const std::string& current_url) {
  return entry.route == current_url;
}

}  // namespace app
