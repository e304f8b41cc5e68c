/*
 * Checks which entries the left menu, the brand link and the account menu offer for a given set of
 * roles, with and without an open workspace. roles_of turns a role value into MenuRoles,
 * build_left_menu makes sections and entries from them, and shape flattens the result into one
 * list of keys. Comparing whole lists catches a missing, extra or misplaced entry at once. The
 * code under test returns plain data, so no window is needed.
 */
#include "app/controller/layout/left_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/controller/layout/account_menu.h"
#include "tests/unit/frame/fake_frame_session.h"

namespace {

using app::MenuRoles;
using test::kAdminBit;
using test::kRootBit;
using test::kUserBit;

// Headings as "#heading", entries by label key, in menu order.
std::vector<std::string> shape(const app::LeftMenu& menu) {
  std::vector<std::string> out;
  for (const auto& section : menu.sections) {
    out.push_back("#" + section.heading_key);
    for (const auto& entry : section.entries) out.push_back(entry.label_key);
  }
  // The exit is not an entry of a section. The menu carries just the workspace flag, so its key is
  // added here to stand at the end of the expected list.
  if (menu.workspace) out.push_back(app::kWorkspaceExitKey);
  return out;
}

// An absent value stands for nobody signed in, while 0 is an account without roles, so the two
// stay apart on the way to MenuRoles. With the default info the role bits are root 1, admin 2 and
// user 3.
MenuRoles roles_of(std::optional<std::int64_t> value, const app::SystemInfoService& info = {}) {
  std::optional<app::Acl> acl;
  if (value) acl = app::Acl::from_int64(*value);
  return MenuRoles::of(acl, app::AclRoleBits(info));
}

// The expected parts are written out by hand rather than taken from the menu code, so a change
// there has to be repeated here.
const std::vector<std::string> kWorkspaceSection = {"#workspace_section", "workspace_list"};
const std::vector<std::string> kToolsSection = {"#tools_section", "tools_converter"};
const std::vector<std::string> kWorkspaceMenu = {"#ws_nav_workspace_section",
                                                 "ws_nav_warehouses",
                                                 "ws_nav_supply_plans",
                                                 "ws_nav_reports",
                                                 "ws_nav_journal",
                                                 "ws_nav_users",
                                                 "ws_nav_orgs",
                                                 "ws_nav_units",
                                                 "ws_nav_products",
                                                 "ws_nav_exit"};

// The parts are joined in the order given, which has to be the order of the sections in the menu.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(LeftMenu, EntriesFollowTheRolesOutsideAWorkspaceAndNotInside) {
  const std::vector<std::string> admin_section = {"#admin_section",
                                                  "admin_users",
                                                  "admin_orgs",
                                                  "admin_units",
                                                  "admin_workspaces",
                                                  "admin_tariffs",
                                                  "issue_admin_list",
                                                  "admin_broadcasts",
                                                  "admin_broadcast_templates",
                                                  "admin_anonymous_cookies_nav"};
  // Root sees the nine admin entries and four more. The promos stand between the tariffs and the
  // issues, and the other three come at the end, so this list cannot be made by appending to the
  // admin one.
  const std::vector<std::string> root_section = {"#admin_section",
                                                 "admin_users",
                                                 "admin_orgs",
                                                 "admin_units",
                                                 "admin_workspaces",
                                                 "admin_tariffs",
                                                 "admin_promos",
                                                 "issue_admin_list",
                                                 "admin_broadcasts",
                                                 "admin_broadcast_templates",
                                                 "admin_anonymous_cookies_nav",
                                                 "admin_inbox",
                                                 "admin_audit_title",
                                                 "admin_legal_bundles"};
  struct Row {
    const char* who;
    std::optional<std::int64_t> acl;
    bool workspace;
    std::vector<std::string> expected;
  };
  // Role values add up as bits: admin and user give 4 + 8 = 12 and get the sections of both. The
  // workspace section needs the user bit, while the tools appear for any of the three roles. With
  // no role the menu is empty, and inside a workspace the roles make no difference.
  const Row rows[] = {
      {"signed out", std::nullopt, false, {}},
      {"no role", 0, false, {}},
      {"user", kUserBit, false, join({kWorkspaceSection, kToolsSection})},
      {"admin", kAdminBit, false, join({kToolsSection, admin_section})},
      {"root", kRootBit, false, join({kToolsSection, root_section})},
      {"root and user", kRootBit | kUserBit, false, join({kWorkspaceSection, kToolsSection, root_section})},
      {"admin and user", kAdminBit | kUserBit, false,
       join({kWorkspaceSection, kToolsSection, admin_section})},
      {"user in a workspace", kUserBit, true, kWorkspaceMenu},
      {"root in a workspace", kRootBit | kAdminBit, true, kWorkspaceMenu},
      {"no role in a workspace", 0, true, kWorkspaceMenu},
  };
  for (const auto& row : rows) {
    const auto menu = app::build_left_menu(roles_of(row.acl), row.workspace);
    EXPECT_EQ(shape(menu), row.expected) << row.who;
    EXPECT_EQ(menu.workspace, row.workspace) << row.who;
  }
}

TEST(LeftMenu, GapsRoutesAndTheBadgeOfTheIssuesEntry) {
  auto user_admin = app::build_left_menu(roles_of(kUserBit | kAdminBit), false);
  ASSERT_EQ(user_admin.sections.size(), 3u);
  // The first section has no gap above it, whichever it is: the tools get 8 after the workspace
  // section and 0 when they lead the menu, as for the admin below.
  EXPECT_EQ(user_admin.sections[0].gap_before, 0);
  EXPECT_EQ(user_admin.sections[1].gap_before, 8) << "tools after the workspace section";
  EXPECT_EQ(user_admin.sections[2].gap_before, 8);
  auto admin_only = app::build_left_menu(roles_of(kAdminBit), false);
  EXPECT_EQ(admin_only.sections[0].gap_before, 0) << "no workspace section above the tools";

  int badges = 0;
  // entries() runs through the entries of all sections, so the count proves that no second entry
  // carries the badge.
  for (const auto* entry : user_admin.entries()) {
    if (entry->issue_badge) {
      ++badges;
      EXPECT_EQ(entry->route, "/app/admin/issues");
    }
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for the prefix.
    EXPECT_EQ(entry->route.rfind("/app/", 0), 0u) << entry->label_key;
  }
  EXPECT_EQ(badges, 1);

  auto ws = app::build_left_menu(roles_of(kUserBit), true);
  std::vector<std::string> routes;
  for (const auto* entry : ws.entries()) routes.push_back(entry->route);
  // Eight routes for a menu of nine keys: the exit has no route here because it is not among the
  // entries.
  EXPECT_EQ(routes, (std::vector<std::string>{"/app/ws/warehouses", "/app/ws/supply-plans", "/app/ws/reports",
                                              "/app/ws/journal", "/app/ws/users", "/app/ws/orgs",
                                              "/app/ws/units", "/app/ws/products"}));
}

TEST(LeftMenu, RoleBitsComeFromTheServersRoleTable) {
  app::SystemInfoService info;
  // The name is matched without its blanks and in any case, so " ROOT " moves root to bit 5. Its
  // value becomes 1 << 5 = 32 instead of the default 2.
  info.set_acl_list({{" ROOT ", 5}, {"admin", 2}, {"user", 3}});
  const auto roles = roles_of(std::int64_t{1} << 5, info);
  EXPECT_TRUE(roles.root);
  // Root alone is enough to be privileged, without the admin bit.
  EXPECT_TRUE(roles.privileged);
  EXPECT_FALSE(roles.user);
  EXPECT_FALSE(roles_of(kRootBit, info).root) << "bit 1 is no longer root";
}

TEST(LeftMenu, CurrentEntryIsAnExactRouteMatch) {
  const auto ws = app::build_left_menu(roles_of(kUserBit), true);
  std::vector<std::string> current;
  // A query or a trailing slash is enough to break the match, so of the four addresses the first
  // one alone marks an entry.
  for (const char* url : {"/app/ws/journal", "/app/ws/journal?page=2", "/app/ws/journal/", "/"}) {
    for (const auto* entry : ws.entries()) {
      if (app::is_current_entry(*entry, url)) current.push_back(entry->label_key + "@" + url);
    }
  }
  EXPECT_EQ(current, (std::vector<std::string>{"ws_nav_journal@/app/ws/journal"}));
}

TEST(LeftMenu, BrandLeadsByWorkspaceThenRoles) {
  struct Row {
    bool workspace;
    std::optional<std::int64_t> acl;
    const char* route;
  };
  // The workspace is asked first, then the user role, then the privileged ones. An account that is
  // both user and root therefore lands on its workspace list, not on the member list.
  const Row rows[] = {
      {true, 0, "/app/ws/warehouses"},
      {true, kRootBit, "/app/ws/warehouses"},
      {false, kUserBit | kRootBit, "/app/workspace/list"},
      {false, kAdminBit, "/app/contact/member_list"},
      {false, 0, "/"},
      {false, std::nullopt, "/"},
  };
  for (const auto& row : rows) EXPECT_EQ(app::brand_route(row.workspace, roles_of(row.acl)), row.route);
}

TEST(AccountMenu, EntriesInOrderWithSigningOutLastInDanger) {
  std::vector<std::string> keys;
  for (const auto& entry : app::account_menu_entries()) {
    keys.push_back(entry.label_key);
    // The equality works both ways: signing out must be marked as dangerous, and no other entry
    // may be.
    EXPECT_EQ(entry.danger, entry.action == app::AccountAction::log_out);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"profile_label", "profile_legal_menu", "tech_support",
                                            "issue_my_list", "about_program", "log_out"}));
}

}  // namespace
