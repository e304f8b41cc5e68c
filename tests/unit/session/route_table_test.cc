// The application's route table: every route's guards against the real
// session (signed out, each role set, inside a workspace or not), role bits
// read when a navigation happens; and the viewport fallback's sizes.
#include <gtest/gtest.h>

#include "app/core/navigation/route_guards.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/routes.h"
#include "app/utils/acl/acl_role_bits.h"
#include "app/viewport_fallback.h"
#include "tests/support/main_loop.h"
#include "tests/unit/session/session_fixture.h"

namespace {

using test::run_task;

// Who navigates: a column of the table below.
struct Who {
  const char* name;
  std::optional<std::int64_t> acl;  // none: signed out
  // Whether the workspace session is connected; it is independent of the role bits in acl.
  bool workspace;
};

// Default role bits: root 1, admin 2, user 3.
const Who kColumns[] = {
    {"signed out", std::nullopt, false},
    {"user", 1 << 3, false},
    {"admin", 1 << 2, false},
    {"root", 1 << 1, false},
    {"user in a workspace", 1 << 3, true},
    {"admin in a workspace", 1 << 2, true},
    {"no role", 0, false},
};

// Per route, what each column ends on: '=' the route itself, 'L' the
// sign-in screen, 'N' the not-found page, 'W' the workspace list.
const std::pair<const char*, const char*> kExpected[] = {
    {"/auth/login", "======="},
    {"/auth/oauth/yandex", "======="},
    {"/auth/oauth/vk", "======="},
    {"/auth/forgot_password", "======="},
    {"/auth/verify_email", "======="},
    {"/auth/register_account", "======="},
    {"/app/account-deletion", "L======"},
    {"/", "L======"},
    {"/error/404", "======="},
    {"/app/admin/user-audit", "LNN=NNN"},
    {"/app/contact/member_list", "LN==N=N"},
    {"/app/contact/org_list", "LN==N=N"},
    {"/app/admin/unit_list", "LN==N=N"},
    {"/app/admin/workspace_list", "LN==N=N"},
    {"/app/admin/tariffs", "LN==N=N"},
    {"/app/admin/promo", "LNN=NNN"},
    {"/app/workspace/list", "L======"},
    {"/app/tools/ombrel-converter", "L======"},
    {"/app/notifications", "L======"},
    {"/app/issues/mine", "L======"},
    {"/app/admin/issues", "LN==N=N"},
    {"/app/admin/broadcasts", "LN==N=N"},
    {"/app/admin/broadcast-templates", "LN==N=N"},
    {"/app/admin/inbox", "LNN=NNN"},
    {"/app/admin/site-cookies", "LN==N=N"},
    {"/app/admin/legal-bundles", "LNN=NNN"},
    {"/app/ws/users", "LWWW==W"},
    {"/app/ws/orgs", "LWWW==W"},
    {"/app/ws/units", "LWWW==W"},
    {"/app/ws/products", "LWWW==W"},
    {"/app/ws/warehouses", "LWWW==W"},
    {"/app/ws/supply-plans", "LWWW==W"},
    {"/app/ws/reports", "LWWW==W"},
    {"/app/ws/journal", "LWWW==W"},
    // The administrators' member list: signed in, privileged and inside a
    // workspace.
    {"/app/ws/admin/users", "LNWWN=N"},
    {"/app/ws/admin/billing", "LWWW==W"},
    {"/app/ws/admin/invitations", "LWWW==W"},
    {"/app/ws/admin/config", "LWWW==W"},
};

// Runs the application's own rules and guards through the fixture's navigator, with empty page
// contents, since only the path a navigation ends on matters here.
class RouteTable : public test::SessionTest {
 protected:
  // The base constructor has already installed a short list of unguarded pages; this call puts the
  // full guarded table in its place. The unknown route set there stays in force.
  RouteTable() {
    std::vector<app::RoutePage> pages;
    for (const auto& rule : app::route_rules()) {
      pages.push_back(
          {rule.path, [] { return std::make_unique<app::RouteContent>(); }, app::route_guards(rule)});
    }
    navigator->set_pages(std::move(pages));
  }

  // Puts the shared session into one column's state. Both the account and the workspace are set on
  // every call, because the columns run one after another on the same services and would otherwise
  // inherit the previous one's state.
  void become(const Who& who) {
    auto& auth = app::AuthService::instance();
    if (who.acl) {
      const std::int64_t acl = *who.acl;
      auth_repo->sign_in = [acl] { return app::AuthSession{user("u1", acl)}; };
      ASSERT_FALSE(run_task(auth.login_with_tokens("a", "r")));
      // Comes after the sign-in, so that a role table in place by then does not shift the bits the
      // columns are written in.
      locator().get<app::SystemInfoService>().set_acl_list({});  // the default bits
    } else {
      run_task(auth.logout());
    }
    auto& workspace = app::WorkspaceSessionService::instance();
    if (who.workspace) {
      workspace.set_connected("Site 3");
    } else {
      workspace.set_disconnected();
    }
  }

  // The comparison with the requested route has to come first: "/auth/login", "/error/404" and
  // "/app/workspace/list" are also redirect targets, and reaching them on request counts as '='.
  // No result gives "?", and an unforeseen target appears in brackets, so both differ from the
  // expected letters and show up in the failure text.
  static std::string outcome(const std::string& requested, const std::optional<std::string>& opened) {
    if (!opened) return "?";
    if (*opened == requested) return "=";
    if (*opened == app::kLoginRoute) return "L";
    if (*opened == app::kNotFoundRoute) return "N";
    if (*opened == app::kWorkspaceListRoute) return "W";
    return "(" + *opened + ")";
  }
};

TEST_F(RouteTable, GuardsOfEveryRouteForEachSession) {
  // Stops the test when the sizes differ, because the loops below index both tables with the same
  // i.
  ASSERT_EQ(app::route_rules().size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(app::route_rules()[i].path, kExpected[i].first) << "table order";
  }
  std::vector<std::string> got(std::size(kExpected));
  // Sessions are the outer loop, so become runs once per column and each route's string grows by
  // one character per session. For "/app/ws/admin/users" the result "LNWWN=N" also shows the order
  // of the guards: a plain user outside a workspace gets N, not W, so the role is checked before
  // the workspace.
  for (const Who& who : kColumns) {
    become(who);
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
      got[i] += outcome(kExpected[i].first, navigator->resolve(kExpected[i].first));
    }
  }
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(got[i], kExpected[i].second) << kExpected[i].first;
  }
  EXPECT_EQ(navigator->resolve("/no/such/route"), app::kNotFoundRoute);
}

// The guards were built in the constructor, before the role table changes here, so the second
// result can only differ if they look up the bits on each navigation.
TEST_F(RouteTable, RoleBitsAreResolvedWhenTheNavigationHappens) {
  // The account holds only bit 5, value 32. The new table has to be set after this call, since
  // become ends by restoring the default bits.
  become({"root by the server's table", std::int64_t(1) << 5, false});
  EXPECT_EQ(navigator->resolve("/app/admin/promo"), app::kNotFoundRoute) << "root is bit 1 by default";
  locator().get<app::SystemInfoService>().set_acl_list({{"root", 5}, {"admin", 6}});
  EXPECT_EQ(navigator->resolve("/app/admin/promo"), "/app/admin/promo") << "the same table, the new bits";
  // Bit 6, the admin bit in the new table, is not set: root alone opens the administrators' pages
  // too.
  EXPECT_EQ(navigator->resolve("/app/admin/tariffs"), "/app/admin/tariffs");
}

// A side below its minimum is raised to it, and the scale shrinks the canvas back into the window.
// For 350 x 360 the height becomes 400 and the scale 360 / 400 = 0.9; for 350 x 300 the width
// becomes 400 and the scale 350 / 400 = 0.875. With an inset of 100 the height counts as 400,
// which makes the window portrait and also meets that minimum, so the real size is returned
// unchanged.
TEST(ViewportFallback, SmallWindowsGetALargerCanvas) {
  struct Row {
    int width, height, inset;
    app::ViewportLayout expected;
  };
  const Row rows[] = {
      {1280, 720, 0, {true, 1280, 720, 1.0}},
      {350, 360, 0, {false, 350, 400, 0.9}},          // portrait: 300 x 400 at least
      {900, 250, 0, {false, 900, 300, 250.0 / 300}},  // landscape: 400 x 300 at least
      {400, 300, 0, {true, 400, 300, 1.0}},           // exactly the minimum
      {390, 500, 0, {true, 390, 500, 1.0}},           // portrait allows 300 wide
      {350, 300, 0, {false, 400, 300, 0.875}},
      {350, 300, 100, {true, 350, 300, 1.0}},  // with the keyboard's space it is portrait
      {0, 0, 0, {false, 400, 300, 0.0}},
  };
  for (const auto& row : rows) {
    const auto got = app::viewport_fallback(row.width, row.height, row.inset);
    EXPECT_EQ(got.unchanged, row.expected.unchanged) << row.width << "x" << row.height;
    EXPECT_EQ(got.canvas_width, row.expected.canvas_width) << row.width << "x" << row.height;
    EXPECT_EQ(got.canvas_height, row.expected.canvas_height) << row.width << "x" << row.height;
    // The scale is a quotient such as 250 / 300 with no exact binary value, hence the comparison
    // with a small tolerance.
    EXPECT_DOUBLE_EQ(got.scale, row.expected.scale) << row.width << "x" << row.height;
  }
}

}  // namespace
