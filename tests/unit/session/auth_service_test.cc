// AuthService: the session restore at start, sign-in results, sign-out and
// erasure, the shared expiry flow and the role tests.
#include "app/helpers/services/session/auth_service.h"

#include <gtest/gtest.h>

#include "app/core/async/ui_scope.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/session_check_service.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/main_loop.h"
#include "tests/unit/session/session_fixture.h"

namespace {

using app::AuthService;
using test::run_task;

// Runs one expiry flow and reports its end through the flag, so a test can start several and wait
// for them. The flag must outlive the coroutine.
app::Task<void> expire(bool silent, bool* done) {
  auto flow = AuthService::instance().handle_session_expired(silent);
  co_await std::move(flow);
  *done = true;
}

class AuthServiceTest : public test::SessionTest {
 protected:
  AuthService& auth() { return AuthService::instance(); }
  // Has three outcomes that the tests tell apart: true after signing in, false after a restore
  // that found nobody, and no value once signing out has removed the key.
  std::optional<bool> stored_flag() {
    return locator().get<app::LocalStorage>().preferences().get_bool(app::prefs_keys::kUser);
  }
  // Returns a reference into the service, so each call sees the table as it is at that moment.
  const app::AclRoleTable& role_table() { return locator().get<app::SystemInfoService>().acl_list(); }
};

TEST_F(AuthServiceTest, RestoredSessionSetsTheUserAndStartsTheSessionServices) {
  // The role mask 1 << 3 is 8. The name has spaces around it and the avatar id is padded and in
  // capitals, so the checks below show the name trimmed and the id trimmed and lowercased.
  auth_repo->saved = app::AuthSession{user("u1", 1 << 3, "  Anna Petrova ", " ABCDEF ")};
  info_repo->roles = {{"root", 5}, {"admin", 6}, {"user", 7}};
  user_repo->avatar = {1, 2, 3};
  // Taken before the restore, since only the growth of the counter matters and not its value.
  const auto version = auth().user_info_version().value();

  run_task(auth().bootstrap());

  EXPECT_TRUE(auth().is_logged_in());
  EXPECT_EQ(auth().current_user_id(), "u1");
  EXPECT_EQ(auth().current_user_name(), "Anna Petrova");
  EXPECT_EQ(auth().current_user_avatar_id(), "abcdef");
  EXPECT_EQ(auth().current_user_avatar_bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(user_repo->avatar_requests, (std::vector<std::string>{"abcdef"}));
  EXPECT_EQ(role_table(), info_repo->roles);
  EXPECT_GT(auth().user_info_version().value(), version);
  EXPECT_TRUE(app::SessionCheckService::instance().running());
  // Compares the order as well as the set of calls. A restore does not refresh the cookie banner,
  // whereas an interactive sign-in does.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"start_inbox", "start_issue_badge", "start_legal_gate"}));
  EXPECT_EQ(stored_flag(), true);
}

TEST_F(AuthServiceTest, NoSavedSessionOrAFailingRestoreLeavesNobodySignedIn) {
  for (bool fails : {false, true}) {
    // Filled again in each round, so both the empty and the failing restore have an old table and
    // an old flag to clear.
    locator().get<app::SystemInfoService>().set_acl_list({{"root", 1}});
    auth().set_stored_logged_in(true);  // what the preferences said at start
    auth_repo->restore_fails = fails;
    run_task(auth().bootstrap());
    EXPECT_FALSE(auth().is_logged_in()) << fails;
    EXPECT_TRUE(role_table().empty()) << fails;
    // The flag is stored as false here, not removed as it is by signing out.
    EXPECT_EQ(stored_flag(), false) << fails;
    EXPECT_FALSE(app::SessionCheckService::instance().running()) << fails;
  }
}

TEST_F(AuthServiceTest, RoleTableAndAvatarFailuresKeepTheRestoredSession) {
  auth_repo->saved = app::AuthSession{user("u1", 8, "Anna", "ab12")};
  // The avatar download and the role table read both fail at once; each leaves its own data empty
  // without undoing the sign-in.
  user_repo->avatar_fails = true;
  info_repo->fails = true;
  run_task(auth().bootstrap());
  EXPECT_TRUE(auth().is_logged_in());
  EXPECT_TRUE(role_table().empty());
  EXPECT_FALSE(auth().has_current_user_avatar());
  EXPECT_EQ(stored_flag(), true);
}

TEST_F(AuthServiceTest, SignInWithoutEmailOrPasswordAsksForBothWithoutAServerCall) {
  // One form has a blank e-mail, the other no password key at all. Each lacks one value, yet both
  // fields get a message.
  for (auto form : {std::map<std::string, std::string>{{"email", "   "}, {"password", "secret"}},
                    std::map<std::string, std::string>{{"email", "a@b.c"}}}) {
    auto errors = run_task(auth().login_user(form));
    ASSERT_TRUE(errors);
    EXPECT_EQ(*errors,
              (app::LoginErrors{{"email", "Enter your e-mail"}, {"password", "Enter your password"}}));
  }
  // Proves that the check happens before the repository is asked.
  EXPECT_EQ(auth_repo->logins, 0);
}

TEST_F(AuthServiceTest, RefusedSignInsMapToFieldErrorsOrMarkers) {
  struct Row {
    int code;
    app::LoginErrors expected;
  };
  // These codes do not give field messages but markers for the caller. 21005 also hands back the
  // address, trimmed and in lower case, as it was sent to the server.
  const Row rows[] = {
      {21005,
       {{app::kVerificationRequiredKey, "1"}, {app::kVerificationEmailKey, "anna.petrova@example.org"}}},
      {70000, {{app::kLegalRequiredKey, "1"}}},
      {70001, {{app::kLegalRequiredKey, "1"}}},
  };
  for (const auto& row : rows) {
    // The code is copied into the function because the fake calls it later. The return type is
    // spelled out since a body that only throws would be deduced as void.
    auth_repo->sign_in = [code = row.code]() -> app::AuthSession { throw test::api_error(code); };
    auto errors = run_task(auth().login_user({{"email", "  Anna.Petrova@Example.ORG "}, {"password", "x"}}));
    ASSERT_TRUE(errors) << row.code;
    EXPECT_EQ(*errors, row.expected) << row.code;
  }
  EXPECT_EQ(auth_repo->last_email, "anna.petrova@example.org");

  // Wrong credentials show the resolved message under both fields, any
  // other failure under the e-mail only.
  for (int code : {20001, 20007, 12345}) {
    auth_repo->sign_in = [code]() -> app::AuthSession { throw test::api_error(code, "server words"); };
    auto errors = run_task(auth().login_user({{"email", "a@b.c"}, {"password", "x"}}));
    ASSERT_TRUE(errors);
    ASSERT_TRUE(errors->count("email"));
    EXPECT_FALSE(errors->at("email").empty());
    // 12345 stands for a code with no rule of its own, so the password field must have no entry at
    // all.
    EXPECT_EQ(errors->count("password"), code == 12345 ? 0u : 1u) << code;
    if (code != 12345) {
      EXPECT_EQ(errors->at("password"), errors->at("email"));
    }
  }
  EXPECT_FALSE(auth().is_logged_in());

  // The message is the resolver's: the data layer's error by its client key,
  // anything else by the sign-in's fallback key.
  auth_repo->sign_in = []() -> app::AuthSession { throw test::unreachable(); };
  auto offline = run_task(auth().login_user({{"email", "a@b.c"}, {"password", "x"}}));
  ASSERT_TRUE(offline);
  // The text belongs to the client key for an unreachable server, not to the failure's own
  // message.
  EXPECT_EQ(offline->at("email"), "No connection to the server. Check your network and try again.");
  auth_repo->sign_in = []() -> app::AuthSession { throw std::runtime_error("broken"); };
  auto broken = run_task(auth().login_user({{"email", "a@b.c"}, {"password", "x"}}));
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->at("email"), "Sign-in failed. Check your e-mail and password and try again.");
}

TEST_F(AuthServiceTest, SignInAppliesTheSessionAndStoresTheFlag) {
  auth_repo->sign_in = [] { return app::AuthSession{user("u2", 1 << 2, "Boris")}; };
  auto errors = run_task(auth().login_with_tokens("access", "refresh"));
  // The result is an optional set of errors, so no value means the sign-in succeeded.
  EXPECT_FALSE(errors);
  EXPECT_TRUE(auth().is_logged_in());
  EXPECT_EQ(auth().current_user_name(), "Boris");
  EXPECT_FALSE(auth().has_current_user_avatar()) << "no avatar id: nothing downloaded";
  EXPECT_TRUE(user_repo->avatar_requests.empty());
  // The banner is refreshed before the session services start; the order is part of the
  // expectation.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"refresh_cookie_banner", "start_inbox",
                                                   "start_issue_badge", "start_legal_gate"}));
  EXPECT_EQ(stored_flag(), true);
}

TEST_F(AuthServiceTest, SignOutWithTheServerUnreachableStillEndsTheSessionHere) {
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8)}; };
  ASSERT_FALSE(run_task(auth().login_user({{"email", "a@b.c"}, {"password", "x"}})));
  auto& workspace = app::WorkspaceSessionService::instance();
  workspace.set_connected("Site 3");
  // Drops the calls made by the sign-in, so the list below holds those of the sign-out alone.
  hooks.calls.clear();
  auth_repo->logout_fails = true;

  run_task(auth().logout());

  // The server is asked once although it fails; the local session ends regardless, and the sink
  // records the fallback.
  EXPECT_EQ(auth_repo->logouts, 1);
  EXPECT_FALSE(auth().is_logged_in());
  EXPECT_FALSE(auth().current_user_id());
  EXPECT_FALSE(workspace.connected());
  // Tests that there is no value: a stored false would still be a value and fail this line.
  EXPECT_FALSE(stored_flag()) << "the flag is removed";
  EXPECT_FALSE(app::SessionCheckService::instance().running());
  EXPECT_TRUE(sink->contains("LOGOUT_FALLBACK"));
  EXPECT_EQ(hooks.calls,
            (std::vector<std::string>{"stop_inbox", "stop_issue_badge", "refresh_cookie_banner"}));
  EXPECT_EQ(route(), "") << "signing out does not navigate";
}

TEST_F(AuthServiceTest, ErasingTheLocalSessionClearsStoredTokens) {
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8)}; };
  // Puts a token pair in place first, so that there is something to erase.
  store_tokens("access", "refresh");
  ASSERT_FALSE(run_task(auth().login_with_tokens("access", "refresh")));
  run_task(auth().erase_local_session());
  EXPECT_FALSE(auth().is_logged_in());
  EXPECT_EQ(auth_repo->logouts, 0) << "no server call";
  // The pair held by the token manager and the access token in the secret storage are checked
  // separately, as clearing one does not show that the other is gone.
  EXPECT_FALSE(locator().get<app::AuthTokenManager>().pair());
  EXPECT_FALSE(run_task(secrets->get(app::kAccessTokenSecret)));
  EXPECT_TRUE(hooks.has("drop_push_registration"));
}

TEST_F(AuthServiceTest, OneExpiryFlowAtATimeAndNoDialogWhenTheFirstWasSilent) {
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8)}; };
  ASSERT_FALSE(run_task(auth().login_with_tokens("a", "r")));
  open("/app/issues/mine");
  hooks.calls.clear();

  // Declared before the scope and so destroyed after it, which keeps the pointers given to the
  // spawned flows valid.
  bool first = false, second = false;
  app::UiScope scope;
  scope.spawn(expire(true, &first));
  // Already true when spawn returns: the flow marks itself as running before it first waits. The
  // second call therefore meets a running flow.
  EXPECT_TRUE(auth().expiry_running());
  scope.spawn(expire(false, &second));
  // Both flags must be set: the second call finishes too, although it asked for a dialog and none
  // is shown.
  ASSERT_TRUE(test::run_until([&] { return first && second; }));
  settle();

  EXPECT_EQ(expired_dialogs, 0);
  // Each service is stopped once, not once per call, so the second call did not repeat the work.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"stop_inbox", "stop_issue_badge"}));
  EXPECT_FALSE(auth().is_logged_in());
  EXPECT_EQ(route(), "/auth/login");
  EXPECT_FALSE(auth().expiry_running());

  // Not silent: the dialog, then the sign-in screen.
  open("/app/issues/mine");
  // Nobody has signed in again since the first flow, so it is the open screen and not a live
  // session that makes the dialog appear.
  run_task(auth().handle_session_expired(false));
  settle();
  EXPECT_EQ(expired_dialogs, 1);
  EXPECT_EQ(route(), "/auth/login");

  // On the sign-in screen already: no dialog and no navigation.
  run_task(auth().handle_session_expired(false));
  settle();
  EXPECT_EQ(expired_dialogs, 1);
  // The sign-in screen is the sole entry, so there is no earlier screen to go back to.
  EXPECT_EQ(navigator->history(), (std::vector<std::string>{"/auth/login"}));
}

TEST_F(AuthServiceTest, RoleTests) {
  // An empty list of roles is refused while signed out, although it is met by any signed-in user,
  // as checked below.
  EXPECT_FALSE(auth().has_permissions_any_sync({})) << "signed out";
  EXPECT_FALSE(auth().has_permissions_all_sync({}));
  EXPECT_FALSE(auth().has_permission_sync(3));

  // INT64_MIN has just the top bit set, so the mask holds bits 3 and 63. This also covers a role
  // mask that is negative as a signed number.
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", std::int64_t(1) << 3 | INT64_MIN)}; };
  ASSERT_FALSE(run_task(auth().login_with_tokens("a", "r")));
  EXPECT_TRUE(auth().has_permissions_any_sync({}));
  EXPECT_TRUE(auth().has_permissions_all_sync({}));
  EXPECT_TRUE(auth().has_permission_sync(63));
  EXPECT_TRUE(auth().has_permissions_all_sync({3, 63}));
  EXPECT_FALSE(auth().has_permissions_all_sync({3, 64})) << "a bit out of range fails all-of";
  EXPECT_TRUE(auth().has_permissions_any_sync({-1, 64, 3})) << "and is skipped by any-of";
  // Bits 1 and 2 are valid positions but not in the mask, so nothing matches.
  EXPECT_FALSE(auth().has_permissions_any_sync({1, 2}));
}

TEST_F(AuthServiceTest, NameAndAvatarUpdates) {
  const auto before = auth().user_info_version().value();
  auth().update_current_user_name("   ");
  EXPECT_FALSE(auth().current_user_name()) << "a name of spaces only is none";
  // The no-break space in front is trimmed like an ordinary one.
  auth().update_current_user_name("\u00a0Vera ");
  EXPECT_EQ(auth().current_user_name(), "Vera");
  // An empty picture is treated as having none, not as a picture of no bytes.
  auth().update_current_user_avatar_bytes(std::vector<std::uint8_t>{});
  EXPECT_FALSE(auth().current_user_avatar_bytes());
  auth().update_current_user_avatar_bytes(std::vector<std::uint8_t>{9});
  EXPECT_TRUE(auth().has_current_user_avatar());
  auth().clear_current_user_avatar();
  EXPECT_FALSE(auth().has_current_user_avatar());
  // Two name updates, two picture updates and the clearing make five steps; the ones that leave no
  // name or no picture count as well.
  EXPECT_EQ(auth().user_info_version().value(), before + 5);
}

// A download that answers after the session or the avatar changed is of a
// picture no longer the user's: dropped, so the next user never sees the
// previous one's and a newer upload stays.
TEST_F(AuthServiceTest, ALateAvatarDownloadIsDroppedOnceTheSessionOrTheAvatarChanged) {
  app::UiScope scope;
  user_repo->avatar_gate = &clock;
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8, "Anna", "aa")}; };
  user_repo->avatar = {1};
  // No avatar is held back yet, so the first picture arrives as part of the sign-in.
  ASSERT_FALSE(run_task(auth().login_with_tokens("access", "refresh")));

  // Signed out and another user in while the first user's download runs.
  user_repo->gated_avatar = "aa";
  user_repo->avatar = {7};
  // Spawned and not run to its end: the download waits for the fake clock while the sign-out and
  // the next sign-in take place.
  scope.spawn(auth().refresh_current_user_avatar(std::nullopt, true));
  run_task(auth().logout());
  auth_repo->sign_in = [] { return app::AuthSession{user("u2", 8, "Boris", "bb")}; };
  user_repo->avatar = {2};
  ASSERT_FALSE(run_task(auth().login_with_tokens("access", "refresh")));
  // Moving the clock lets the held download answer. Waiting for the scope to empty makes sure the
  // answer was handled before the picture is checked; checking earlier would prove nothing.
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  EXPECT_EQ(auth().current_user_id(), "u2");
  EXPECT_EQ(auth().current_user_avatar_bytes(), (std::vector<std::uint8_t>{2}));

  // A new avatar uploaded while the old one downloads.
  user_repo->gated_avatar = "bb";
  user_repo->avatar = {8};
  scope.spawn(auth().refresh_current_user_avatar(std::nullopt, true));
  // The same user stays signed in this time, so the changed avatar alone has to make the pending
  // download stale.
  auth().update_current_user_avatar_id("cc");
  auth().update_current_user_avatar_bytes(std::vector<std::uint8_t>{9});
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  EXPECT_EQ(auth().current_user_avatar_bytes(), (std::vector<std::uint8_t>{9}));
}

TEST_F(AuthServiceTest, RoleTableIsReadOnlyWhenSignedIn) {
  EXPECT_TRUE(run_task(auth().get_acl_info()).empty());
  // Signed out, the empty result comes without asking the repository.
  EXPECT_EQ(info_repo->role_reads, 0);
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8)}; };
  ASSERT_FALSE(run_task(auth().login_with_tokens("a", "r")));
  // Changed after the sign-in, so the new value can only come from a fresh read and not from the
  // table loaded then.
  info_repo->roles = {{"root", 9}};
  EXPECT_EQ(run_task(auth().get_acl_info()), info_repo->roles);
  info_repo->fails = true;
  // A failed read gives an empty table and not the last one that was read successfully.
  EXPECT_TRUE(run_task(auth().get_acl_info()).empty());
}

// A failure to load the role labels leaves an empty role table like a
// failed read of the table itself.
TEST_F(AuthServiceTest, ARoleLabelFailureEmptiesTheRoleTable) {
  // Replaces the localizer with one whose file does not exist. This must come before the sign-in,
  // which already loads the role table and its labels.
  locator().register_instance<app::AclPermissionLocalizer>(std::make_shared<app::AclPermissionLocalizer>(
      "/nonexistent/acl_perm.json", locator().get<app::SystemInfoService>(),
      [] { return std::string("en"); }));
  auth_repo->sign_in = [] { return app::AuthSession{user("u1", 8)}; };
  info_repo->roles = {{"root", 9}};
  ASSERT_FALSE(run_task(auth().login_with_tokens("a", "r")));
  EXPECT_TRUE(auth().is_logged_in());
  // The repository does supply a role, so the empty table comes from the label failure, and the
  // sign-in itself still holds.
  EXPECT_TRUE(role_table().empty());
  EXPECT_TRUE(run_task(auth().get_acl_info()).empty());
}

}  // namespace
