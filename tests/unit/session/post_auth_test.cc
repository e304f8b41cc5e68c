// Post-sign-in navigation: the pure landing rules, the landing itself and
// the record of each user's last page; and the legal-bundle cache.
#include <gtest/gtest.h>

#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/navigation/post_auth_routes.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/main_loop.h"
#include "tests/unit/session/session_fixture.h"

namespace {

using test::run_task;

// Each row gives the raw route, its normalised form and whether it may be remembered. The first
// row loses its outer spaces, query and fragment, and the full URL keeps only its path. Input that
// can't be reduced comes back as it was: a lone query stays "?only=query", and the broken escape
// "%zz" is neither decoded nor a reason to forget the page.
TEST(PostAuthRoutes, NormalisingAndRemembering) {
  struct Row {
    const char* route;
    const char* normalized;
    bool remembered;
  };
  const Row rows[] = {
      {"  /app/issues/mine?tab=2#top ", "/app/issues/mine", true},
      {"/app/ws/journal", "/app/ws/journal", true},
      {"https://quenlo.app/app/notifications?x=1", "/app/notifications", true},
      {"/", "/", false},
      {"", "", false},
      {"/auth/login", "/auth/login", false},
      {"/error/404", "/error/404", false},
      {"/home", "/home", false},
      {"?only=query", "?only=query", false},
      {"/app/bad%zzescape", "/app/bad%zzescape", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app::normalize_app_route(row.route), row.normalized) << row.route;
    EXPECT_EQ(app::should_remember_app_route(row.route), row.remembered) << row.route;
  }
  // The prefix has to end at a segment boundary: a query or a deeper path may follow "/app/ws",
  // but "/app/wsx" is another page.
  EXPECT_TRUE(app::is_workspace_session_route("/app/ws"));
  EXPECT_TRUE(app::is_workspace_session_route("/app/ws/units?x"));
  EXPECT_FALSE(app::is_workspace_session_route("/app/wsx"));
}

// A last page is used only if the role may open it and it is not a workspace session page;
// otherwise the role's default applies. When both role flags are set, the user flag decides:
// privileged and user with the root-only promo page gives the workspace list, while privileged
// alone gives the member list.
TEST(PostAuthRoutes, LandingRules) {
  struct Row {
    bool privileged;
    bool user;
    bool root;
    std::optional<std::string> last;
    const char* landing;
  };
  const Row rows[] = {
      {false, true, false, std::nullopt, "/app/workspace/list"},
      {true, false, false, std::nullopt, "/app/contact/member_list"},
      {false, false, false, std::nullopt, "/"},
      {false, true, false, " /app/issues/mine?x=1 ", "/app/issues/mine"},
      {false, true, false, "/app/ws/warehouses", "/app/workspace/list"},
      {false, true, false, "/app/notifications/broadcast", "/app/workspace/list"},
      {false, true, false, "/app/admin/tariffs", "/app/workspace/list"},
      {true, false, false, "/app/admin/tariffs", "/app/admin/tariffs"},
      {true, true, false, "/app/admin/promo", "/app/workspace/list"},
      {true, false, false, "/app/admin/promo", "/app/contact/member_list"},
      {true, false, true, "/app/admin/promo", "/app/admin/promo"},
      {false, false, false, "/auth/login", "/"},
  };
  for (const auto& row : rows) {
    // The arguments are in another order than the row's fields: the last route comes before the
    // root flag.
    EXPECT_EQ(app::resolve_post_auth_route(row.privileged, row.user, row.last, row.root), row.landing)
        << row.last.value_or("(none)");
  }
}

class Landing : public test::SessionTest {
 protected:
  // A login returns its error, so a false result means success. The id "u7" has to match the one
  // last_route reads, because the last page is stored per user.
  void sign_in_as(std::int64_t acl) {
    auth_repo->sign_in = [acl] { return app::AuthSession{user("u7", acl)}; };
    ASSERT_FALSE(run_task(app::AuthService::instance().login_with_tokens("a", "r")));
  }
  // The landing is run to its end, then the main loop is pumped so that navigation it queued is
  // finished before the checks.
  void land(std::optional<std::string> next = std::nullopt) {
    run_task(app::PostAuthNavigator::instance().open_landing(std::move(next)));
    settle();
  }
  std::optional<std::string> last_route() {
    return locator().get<app::LocalStorage>().get_last_app_route("u7");
  }
};

TEST_F(Landing, ExplicitTargetsAndDefaultsByRole) {
  sign_in_as(1 << 3);  // user
  open("/");
  land("/");
  EXPECT_EQ(route(), "/app/workspace/list") << "an explicit \"/\" is ignored";
  land(" /app/ws/warehouses ");
  EXPECT_EQ(route(), "/app/ws/warehouses") << "followed, although never restored";
  EXPECT_EQ(navigator->history().size(), 1u) << "the whole history is replaced";
}

// Remembering and restoring are separate decisions: the root-only page is stored for an admin
// without root, and the role is checked only when landing.
TEST_F(Landing, RemembersAppPagesAndRestoresThemByRole) {
  sign_in_as(1 << 2);  // admin without root
  auto& landing = app::PostAuthNavigator::instance();
  landing.remember_route("/app/admin/promo?tab=1");
  // remember_route is not awaited, so the loop has to run before the store is read.
  settle();
  EXPECT_EQ(last_route(), "/app/admin/promo");
  for (const char* ignored : {"/auth/login", "/error/404", "/"}) landing.remember_route(std::string(ignored));
  landing.remember_route(std::nullopt);
  settle();
  EXPECT_EQ(last_route(), "/app/admin/promo") << "sign-in and error pages never overwrite it";

  open("/");
  land();
  EXPECT_EQ(route(), "/app/contact/member_list") << "promo codes only for root";

  // An ordinary application page passes the same check, so it wins over the member list that is
  // this role's default.
  landing.remember_route("/app/issues/mine");
  settle();
  open("/");
  land();
  EXPECT_EQ(route(), "/app/issues/mine");
}

TEST_F(Landing, TheRoleTableIsLoadedWhenMissingAndTheCurrentRouteIsKept) {
  sign_in_as(0);  // no role at all
  locator().get<app::SystemInfoService>().set_acl_list({});
  // The count is taken after the sign-in and after the table is emptied, so the difference of one
  // belongs to the landing alone.
  const int reads = info_repo->role_reads;
  open("/");
  // Without a role the landing is "/", which is already open. Comparing the whole history shows
  // that no second entry was pushed and nothing was replaced.
  const auto before = navigator->history();
  land();
  EXPECT_EQ(info_repo->role_reads, reads + 1);
  EXPECT_EQ(route(), "/");
  EXPECT_EQ(navigator->history(), before);
}

TEST_F(Landing, APendingAccountDeletionGoesFirstOnce) {
  sign_in_as(1 << 3);
  int asked = 0;
  // The hook answers true on its first call and false afterwards, as a flag that is consumed by
  // reading. The first landing therefore gives up its explicit target for the deletion page, and
  // the second one follows it.
  locator().get<app::SessionHooks>().take_account_deletion_reauth = [&asked] { return ++asked == 1; };
  open("/");
  land("/app/issues/mine");
  EXPECT_EQ(route(), "/app/account-deletion");
  land("/app/issues/mine");
  EXPECT_EQ(route(), "/app/issues/mine");
}

// The version is built from d.id because the parameter has been moved from by then; id "5" gives
// "v5".
app::LegalDocument document(std::string id, std::string kind) {
  app::LegalDocument d;
  d.id = std::move(id);
  d.kind = std::move(kind);
  d.version = "v" + d.id;
  return d;
}

// Offer, privacy, pdn and tariffs must all be present before an acceptance is built; an empty
// cache or three of the four yields none.
TEST(LegalBundleCache, AcceptanceOfTheFourRegistrationKinds) {
  app::LegalBundleCache cache;
  EXPECT_FALSE(cache.build_acceptance("file:///x"));
  cache.set_current({{document("1", "offer"), document("2", "privacy"), document("3", "pdn")}, true});
  EXPECT_FALSE(cache.current()->registration_legal_ready());
  EXPECT_FALSE(cache.build_acceptance("file:///x")) << "tariffs missing";

  // The cookie document is left out, and both offers are kept. The items follow the bundle's
  // order, so offer 5 comes after tariffs 4 instead of next to offer 1.
  cache.set_current({{document("1", "offer"), document("9", "cookie"), document("2", "privacy"),
                      document("3", "pdn"), document("4", "tariffs"), document("5", "offer")},
                     true});
  auto acceptance = cache.build_acceptance("file:///x");
  ASSERT_TRUE(acceptance);
  std::vector<std::string> ids;
  for (const auto& item : acceptance->items) ids.push_back(item.id + ":" + item.kind + ":" + item.version);
  EXPECT_EQ(ids, (std::vector<std::string>{"1:offer:v1", "2:privacy:v2", "3:pdn:v3", "4:tariffs:v4",
                                           "5:offer:v5"}));
  EXPECT_EQ(acceptance->page_url, "file:///x");
  EXPECT_FALSE(acceptance->user_agent.empty());
}

}  // namespace
