/*
 * Builds the left bar's menu from the role flags and the workspace state. build_left_menu picks
 * one of two builders: workspace_menu takes no roles, while default_menu adds sections as the
 * roles allow. MenuRoles::of supplies the flags, and brand_route tests the workspace first in the
 * same way. Each build returns a new LeftMenu that the caller owns.
 */
#include "app/controller/layout/left_menu.h"

namespace app {

MenuRoles MenuRoles::of(const std::optional<Acl>& acl, const AclRoleBits& bits) {
  if (!acl) return {};
  // Filled by position: the order must stay user, privileged, root as in the struct, since all
  // three are bools and a swap would still compile.
  return {acl->has(bits.user()), acl->has_any(bits.privileged()), acl->has(bits.root())};
}

// The pointers lead into this menu's own sections, so they hold only while the LeftMenu lives and
// its sections are unchanged. Called on a temporary menu, they would dangle as soon as the
// statement ends.
std::vector<const MenuEntry*> LeftMenu::entries() const {
  std::vector<const MenuEntry*> out;
  for (const auto& section : sections) {
    for (const auto& entry : section.entries) out.push_back(&entry);
  }
  return out;
}

namespace {

LeftMenu default_menu(const MenuRoles& roles) {
  LeftMenu menu;
  if (roles.user) {
    menu.sections.push_back(
        {"workspace_section", 0, {{"workspace_list", "/app/workspace/list", Glyph::workspace}}});
  }
  if (roles.user || roles.privileged) {
    // The gap is dropped when this section comes first: a user gets 8 below the workspace section,
    // a privileged account without the user role gets 0.
    menu.sections.push_back({"tools_section",
                             roles.user ? 8 : 0,
                             {{"tools_converter", "/app/tools/ombrel-converter", Glyph::converter}}});
  }
  if (roles.privileged) {
    // A fixed gap is enough here, since a privileged account has already received the tools
    // section above.
    MenuSection admin{"admin_section", 8, {}};
    // Appends in call order and skips an entry whose shown is false. A privileged account without
    // root gets 9 of the 13 entries, root gets all 13.
    auto add = [&admin](const char* key, const char* route, Glyph glyph, bool shown, bool badge = false) {
      if (shown) admin.entries.push_back({key, route, glyph, badge});
    };
    add("admin_users", "/app/contact/member_list", Glyph::users, true);
    add("admin_orgs", "/app/contact/org_list", Glyph::orgs, true);
    add("admin_units", "/app/admin/unit_list", Glyph::units, true);
    add("admin_workspaces", "/app/admin/workspace_list", Glyph::workspace, true);
    add("admin_tariffs", "/app/admin/tariffs", Glyph::tariffs, true);
    add("admin_promos", "/app/admin/promo", Glyph::promo, roles.root);
    add("issue_admin_list", "/app/admin/issues", Glyph::support, true, true);
    add("admin_broadcasts", "/app/admin/broadcasts", Glyph::broadcasts, true);
    add("admin_broadcast_templates", "/app/admin/broadcast-templates", Glyph::broadcast_templates, true);
    add("admin_anonymous_cookies_nav", "/app/admin/site-cookies", Glyph::cookies, true);
    add("admin_inbox", "/app/admin/inbox", Glyph::inbox, roles.root);
    add("admin_audit_title", "/app/admin/user-audit", Glyph::audit, roles.root);
    add("admin_legal_bundles", "/app/admin/legal-bundles", Glyph::legal, roles.root);
    menu.sections.push_back(std::move(admin));
  }
  return menu;
}

LeftMenu workspace_menu() {
  LeftMenu menu;
  menu.workspace = true;
  menu.sections.push_back({"ws_nav_workspace_section",
                           0,
                           {{"ws_nav_warehouses", "/app/ws/warehouses", Glyph::warehouses},
                            {"ws_nav_supply_plans", "/app/ws/supply-plans", Glyph::supply_plans},
                            {"ws_nav_reports", "/app/ws/reports", Glyph::reports},
                            {"ws_nav_journal", "/app/ws/journal", Glyph::journal},
                            {"ws_nav_users", "/app/ws/users", Glyph::users},
                            {"ws_nav_orgs", "/app/ws/orgs", Glyph::orgs},
                            {"ws_nav_units", "/app/ws/units", Glyph::units},
                            {"ws_nav_products", "/app/ws/products", Glyph::products}}});
  return menu;
}

}  // namespace

LeftMenu build_left_menu(const MenuRoles& roles, bool workspace_connected) {
  return workspace_connected ? workspace_menu() : default_menu(roles);
}

std::string brand_route(bool workspace_connected, const MenuRoles& roles) {
  // The order decides for accounts with several roles: one that is both user and privileged goes
  // to the workspace list, and a connected workspace comes before either.
  if (workspace_connected) return "/app/ws/warehouses";
  if (roles.user) return "/app/workspace/list";
  if (roles.privileged) return "/app/contact/member_list";
  return "/";
}

}  // namespace app
