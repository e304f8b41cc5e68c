// ProfileController without a display, over the session services with a
// scripted user repository: the load with its access rights and expiry
// handling, the name, the password rules, the avatar rules and the three
// steps of the account's self-deletion.
#include "app/controller/profile/profile_controller.h"

#include <gtest/gtest.h>

#include "app/controller/profile/account_deletion_rules.h"
#include "app/controller/profile/self_deletion_state.h"
#include "app/core/async/sleep.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/main_loop.h"
#include "tests/unit/auth/auth_test_support.h"

namespace {

using app::ProfileController;

// The user service as the profile sees it: every call recorded, any call
// made to fail.
class ScriptedUserRepository final : public app::UserRepository {
 public:
  // Served by reads and changed by a successful name update, so a later load sees the saved name.
  // Tests edit it before start() to choose the account the controller loads.
  app::User current;
  std::exception_ptr fail;  // the next call of any kind fails with this
  std::vector<std::string> calls;
  std::optional<std::string> sent_password;
  app::SelfDeletionChallenge challenge;

  // The call is recorded before a scripted failure is thrown, here and in the other methods that
  // can fail, so a refused call still shows up in calls.
  app::Task<app::User> get_current_user() override {
    calls.push_back("get");
    throw_if_scripted();
    co_return current;
  }
  app::Task<app::User> update_name(std::string name) override {
    calls.push_back("name:" + name);
    throw_if_scripted();
    current.name = name;
    co_return current;
  }
  app::Task<void> change_password(std::string old_password, std::string new_password,
                                  std::string confirm) override {
    calls.push_back("password:" + old_password + "|" + new_password + "|" + confirm);
    throw_if_scripted();
    co_return;
  }
  app::Task<app::UserAvatar> upload_avatar(std::vector<std::uint8_t> data, std::string filename) override {
    calls.push_back("upload:" + filename + ":" + std::to_string(data.size()));
    throw_if_scripted();
    co_return app::UserAvatar{"av-new"};
  }
  app::Task<void> delete_avatar() override {
    calls.push_back("delete_avatar");
    throw_if_scripted();
    co_return;
  }
  app::Task<std::vector<std::uint8_t>> download_avatar(std::string id, std::optional<std::string>) override {
    calls.push_back("download:" + id);
    co_return std::vector<std::uint8_t>{1, 2, 3};
  }
  app::Task<app::SelfDeletionChallenge> request_self_deletion(std::string language) override {
    calls.push_back("request:" + language);
    throw_if_scripted();
    co_return challenge;
  }
  // Called as a confirmation reaches the server.
  std::function<void()> on_confirm;
  // The order matters: the hook runs and the password is stored before the scripted failure is
  // thrown, so tests can inspect what a refused confirmation carried and the state it ran in.
  app::Task<void> confirm_self_deletion(std::string code, std::optional<std::string> password) override {
    calls.push_back("confirm:" + code);
    if (on_confirm) on_confirm();
    sent_password = password;
    throw_if_scripted();
    co_return;
  }
  app::Task<void> cancel_self_deletion() override {
    calls.push_back("cancel");
    throw_if_scripted();
    co_return;
  }

 private:
  // The exchange empties fail before rethrowing, so one armed error hits exactly one call and a
  // retry goes through. A download does not pass here and leaves an armed error in place.
  void throw_if_scripted() {
    if (auto e = std::exchange(fail, nullptr)) std::rethrow_exception(e);
  }
};

// A role table read that does not answer within the test.
class SlowInfoRepository final : public app::InfoRepository {
 public:
  explicit SlowInfoRepository(app::Clock& clock) : clock_(clock) {}
  app::Task<std::vector<app::AclRole>> get_acl_info() override {
    // Waits on the injected clock, not real time, so the answer stays out until a test advances
    // that clock by an hour. The clock is held by reference and must outlive the pending read.
    co_await app::sleep_for(clock_, std::chrono::hours(1));
    co_return std::vector<app::AclRole>{{"root", 1}};
  }
  app::Task<std::vector<app::AclRole>> get_acl_ws_info() override { co_return std::vector<app::AclRole>{}; }

 private:
  app::Clock& clock_;
};

// Supplies a controller running over the scripted repository. Each test arranges the account,
// roles and failures first and then calls start(), because the load begins with the controller and
// reads whatever is in place by then.
class ProfileControllerTest : public test::AuthScreenTest {
 protected:
  ProfileControllerTest() {
    locator().register_instance<app::UserRepository>(users);
    locator().register_lazy<app::SelfDeletionState>(
        [] { return std::make_shared<app::SelfDeletionState>(); });
    // The role mask is 4 + 8 = 12, bits 2 and 3. With root=1, admin=2 and user=3 that selects
    // admin and user, while root's bit, value 2, is clear.
    users->current = user("u1", (std::int64_t{1} << 2) | (std::int64_t{1} << 3), "Anna");
    users->current.email = "  Anna@Example.ORG ";
    users->current.has_password = true;
  }
  // The destructor body runs before the members and the base fixture are destroyed, so the
  // controller goes while the repository and the services it uses still exist.
  ~ProfileControllerTest() override { registry.remove<ProfileController>(ProfileController::kProfileTag); }

  // Returns once the load has ended, then drops the calls and notices the load produced, so a
  // test's expectations cover just its own actions. A failure meant for the load must therefore be
  // armed before this call.
  ProfileController& start() {
    open("/");
    // The registry owns the controller and the fixture keeps a plain pointer, which is valid until
    // the tag is removed.
    controller =
        &registry.put(std::make_unique<ProfileController>(locator().get<app::ThemeCustomizer>().notifier()),
                      ProfileController::kProfileTag, /*permanent=*/true);
    EXPECT_TRUE(test::run_until([this] { return !controller->loading(); }));
    users->calls.clear();
    clear_notice();
    return *controller;
  }
  // Clears the notices first, then starts the operation and waits for it.
  template <typename Start>
  auto run(Start start) {
    clear_notice();
    return test::run_task(start());
  }
  void clear_notice() { locator().get<app::SnackBarQueue>().clear(); }
  // An empty string means that no notice is showing, which is how tests check for silence.
  std::string notice() {
    const auto& current = locator().get<app::SnackBarQueue>().current();
    return current ? current->message : "";
  }
  app::SelfDeletionState& state() { return app::SelfDeletionState::instance(); }

  // Initialised before the constructor body runs, which registers this same object with the
  // locator. Tests and controller therefore share one script.
  std::shared_ptr<ScriptedUserRepository> users = std::make_shared<ScriptedUserRepository>();
  ProfileController* controller = nullptr;
};

TEST_F(ProfileControllerTest, LoadTakesTheAccountAndTheRolesItHolds) {
  locator().get<app::SystemInfoService>().set_acl_list({{"root", 1}, {"admin", 2}, {"user", 3}});
  auto& c = start();
  EXPECT_EQ(c.email(), "anna@example.org");
  EXPECT_EQ(c.name_text()->text(), "Anna");
  EXPECT_TRUE(c.has_password());
  EXPECT_FALSE(c.email_verified());
  // Bits 2 and 3 of the table root=1, admin=2, user=3, in the table's order.
  ASSERT_EQ(c.access_rights().size(), 2u);
  // The names are compared with each other and not with fixed text, so the test does not depend on
  // their wording.
  EXPECT_FALSE(c.access_rights()[0].name.empty());
  EXPECT_NE(c.access_rights()[0].name, c.access_rights()[1].name);
  EXPECT_EQ(app::AuthService::instance().current_user_name().value_or(""), "Anna");
}

TEST_F(ProfileControllerTest, ExpiredSessionDuringLoadRunsTheExpiryFlowWithoutALoadError) {
  // The account read during the load consumes this error, so it has to be set before start().
  users->fail = std::make_exception_ptr(test::api_error(20002));
  start();
  EXPECT_EQ(expired_dialogs, 1);
  EXPECT_EQ(route(), "/auth/login");
  EXPECT_NE(notice(), app::tr("user.get.not_found"));
}

TEST_F(ProfileControllerTest, AHangingRoleListEndsTheLoadAfterEightSecondsWithoutRights) {
  // Must be registered before the controller exists, since its load asks for the roles. The steps
  // of start() are written out here because start() waits for loading to end, which cannot happen
  // until the clock is moved.
  locator().register_instance<app::InfoRepository>(std::make_shared<SlowInfoRepository>(clock));
  app::AuthService::instance().set_stored_logged_in(true);
  open("/");
  controller =
      &registry.put(std::make_unique<ProfileController>(locator().get<app::ThemeCustomizer>().notifier()),
                    ProfileController::kProfileTag, /*permanent=*/true);
  settle();
  EXPECT_TRUE(controller->loading());
  clock.advance(std::chrono::milliseconds(7900));
  settle();
  EXPECT_TRUE(controller->loading());
  // 7900 + 200 = 8100 ms passes the eight-second limit but is far short of the repository's hour,
  // so it is the limit that ends the load and not a late answer.
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(test::run_until([this] { return !controller->loading(); }));
  EXPECT_TRUE(controller->access_rights().empty());
}

TEST_F(ProfileControllerTest, SavingTheName) {
  auto& c = start();
  // A name of blanks counts as missing: the save returns false, which keeps the dialog open, and
  // nothing reaches the repository.
  c.name_text()->set_text("   ");
  EXPECT_FALSE(run([&] { return c.save_profile_and_close_dialog_on_result(); }));
  EXPECT_EQ(notice(), app::tr("profile_name_required"));
  EXPECT_TRUE(users->calls.empty());

  c.name_text()->set_text("  Berta ");
  EXPECT_TRUE(run([&] { return c.save_profile_and_close_dialog_on_result(); }));
  EXPECT_EQ(users->calls.front(), "name:Berta");
  EXPECT_EQ(app::AuthService::instance().current_user_name().value_or(""), "Berta");
  EXPECT_FALSE(c.saving());

  // A refused save is shown and still closes the dialog.
  users->fail = std::make_exception_ptr(test::api_error(1, "name refused"));
  // True here means that the dialog may close, not that the name was stored, so the outcome has to
  // be read from the notice.
  EXPECT_TRUE(run([&] { return c.save_profile_and_close_dialog_on_result(); }));
  EXPECT_NE(notice(), "");
  EXPECT_NE(notice(), app::tr("profile.settings.saved"));
}

TEST_F(ProfileControllerTest, PasswordRules) {
  // The fields follow the argument order of change_password: confirmation, new, current. The
  // repository receives them as old, new, confirmation, so the first row is sent as " old ", "
  // new1 ", " new1 ", with its spaces intact.
  struct Case {
    bool has_password;
    std::string confirmation, fresh, current;
    bool ok;
    std::string error_key;  // empty: sent
    std::string sent;
  };
  // A blank current password is refused when the account has one and not asked for when it has
  // none. In the third row the confirmation also differs from the empty new password, yet the
  // missing field is reported, so that check comes before the mismatch.
  const std::vector<Case> cases = {
      {true, " new1 ", " new1 ", " old ", true, "", "password: old | new1 | new1 "},
      {true, "new1", "new1", "   ", false, "profile_password_fields_required", ""},
      {true, "new1", "", "old", false, "profile_password_fields_required", ""},
      {true, "new2", "new1", "old", false, "profile_password_mismatch", ""},
      {false, "new1", "new1", "", true, "", "password:|new1|new1"},
  };
  for (const auto& k : cases) {
    users->current.has_password = k.has_password;
    // The password flag is read during the load, so each row needs a new controller under the same
    // tag. The pointer is stale after the removal until start() assigns it again.
    if (controller) registry.remove<ProfileController>(ProfileController::kProfileTag);
    auto& c = start();
    const bool ok = run([&] { return c.change_password(k.confirmation, k.fresh, k.current); });
    EXPECT_EQ(ok, k.ok) << k.sent << k.error_key;
    if (k.error_key.empty()) {
      ASSERT_EQ(users->calls.size(), 1u);
      EXPECT_EQ(users->calls[0], k.sent);
      // For the last row this shows the flag turning from false to true after a first password is
      // set.
      EXPECT_TRUE(c.has_password());
    } else {
      EXPECT_TRUE(users->calls.empty());
      EXPECT_EQ(notice(), app::tr(app::TrKey(k.error_key.c_str())));
    }
  }
}

TEST_F(ProfileControllerTest, AvatarFileRules) {
  auto& c = start();
  struct Case {
    std::string name;
    std::size_t size;
    bool ok;
  };
  // The extension is matched regardless of case and must be present and supported. The size limit
  // is inclusive: exactly kMaxAvatarBytes passes and one byte more is refused.
  const std::vector<Case> cases = {{"me.JPEG", 10, true},
                                   {"me.png", ProfileController::kMaxAvatarBytes, true},
                                   {"me.png", ProfileController::kMaxAvatarBytes + 1, false},
                                   {"me", 10, false},
                                   {"me.bmp", 10, false}};
  for (const auto& k : cases) {
    users->calls.clear();
    const bool ok = run([&] { return c.upload_avatar(std::vector<std::uint8_t>(k.size, 7), k.name); });
    EXPECT_EQ(ok, k.ok) << k.name << " " << k.size;
    // A refused file makes no call. An accepted one makes exactly one, so the bytes are not
    // downloaded again after the upload.
    EXPECT_EQ(users->calls.size(), k.ok ? 1u : 0u) << k.name;
  }
  // The session holds the uploaded bytes under the new id.
  EXPECT_EQ(c.avatar_id().value_or(""), "av-new");
  // The last three files were refused, so this also shows that a refusal leaves the earlier avatar
  // in place.
  EXPECT_EQ(app::AuthService::instance().current_user_avatar_id().value_or(""), "av-new");
  EXPECT_TRUE(app::AuthService::instance().has_current_user_avatar());
}

TEST_F(ProfileControllerTest, DeletingTheAvatar) {
  auto& c = start();
  EXPECT_TRUE(run([&] { return c.delete_avatar(); }));
  EXPECT_TRUE(users->calls.empty()) << "nothing to delete, nothing sent";

  EXPECT_TRUE(run([&] { return c.upload_avatar({1, 2}, "a.png"); }));
  // The error is used up by the first deletion, which must keep the avatar id. The same request
  // then succeeds on the second attempt.
  users->fail = std::make_exception_ptr(test::api_error(1, "refused"));
  EXPECT_FALSE(run([&] { return c.delete_avatar(); }));
  EXPECT_EQ(c.avatar_id().value_or(""), "av-new");
  EXPECT_TRUE(run([&] { return c.delete_avatar(); }));
  EXPECT_FALSE(c.has_avatar());
  EXPECT_FALSE(c.avatar_busy());
}

TEST_F(ProfileControllerTest, EmailVerificationByCode) {
  std::vector<std::string> sent;
  auth_repo->resend = [&](const std::string& email, const std::string& language) {
    sent.push_back(email + " " + language);
  };
  // Marks the scripted account as verified too, so that reading it again agrees with the accepted
  // code.
  auth_repo->verify = [&](const std::string& email, const std::string& code) {
    sent.push_back(email + " " + code);
    users->current.vemail = true;
  };
  auto& c = start();
  EXPECT_TRUE(run([&] { return c.request_email_verification_code(); }));
  EXPECT_FALSE(run([&] { return c.confirm_email_code("  "); }));
  EXPECT_EQ(notice(), app::tr("profile_verification_code_required"));
  EXPECT_TRUE(run([&] { return c.confirm_email_code(" 123456 "); }));
  // Two entries for three attempts: the blank code was stopped before sending, and " 123456 " went
  // out trimmed.
  EXPECT_EQ(sent, (std::vector<std::string>{"anna@example.org en", "anna@example.org 123456"}));
  EXPECT_TRUE(c.email_verified());
  // Verified: no further e-mail.
  EXPECT_TRUE(run([&] { return c.request_email_verification_code(); }));
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ProfileControllerTest, SelfDeletionRequestAndConfirmation) {
  // Stored so that the end of the test can show the pair being erased.
  store_tokens("access", "refresh");
  users->challenge.password_required = true;
  auto& c = start();

  auto challenge = run([&] { return c.request_account_deletion(); });
  ASSERT_TRUE(challenge.has_value());
  EXPECT_EQ(users->calls.back(), "request:en");
  EXPECT_EQ(state().pending_challenge(), challenge);

  users->fail = std::make_exception_ptr(test::api_error(1, "wrong code"));
  EXPECT_FALSE(run([&] { return c.confirm_account_deletion("111", ""); }));
  EXPECT_TRUE(state().pending_challenge().has_value()) << "a failed confirmation keeps the request";
  // An empty password is passed on as no value, not as an empty string. The repository stores it
  // before failing, so this reflects the refused call.
  EXPECT_FALSE(users->sent_password.has_value());

  EXPECT_TRUE(run([&] { return c.confirm_account_deletion("222", " secret "); }));
  EXPECT_EQ(users->sent_password.value_or(""), " secret ");
  EXPECT_FALSE(state().pending_challenge().has_value());
  // Signing out and changing the route may still be under way when the confirmation returns, so
  // the route and notice are polled.
  EXPECT_TRUE(test::run_until([this] { return route() == "/auth/login"; }));
  EXPECT_TRUE(test::run_until([this] { return notice() == app::tr("profile_delete_done"); }));
  EXPECT_FALSE(app::AuthService::instance().is_logged_in());
  auto tokens = test::run_task(locator().get<app::AuthTokenManager>().load());
  EXPECT_FALSE(tokens.has_value()) << "the stored pair is erased";
}

// Sending a verification code and confirming the deletion are changes the
// user asked for: marked while their call runs, so the controller is kept
// when its screen goes and their refusal is told wherever the user is.
TEST_F(ProfileControllerTest, ACodeSentAndADeletionConfirmedAreMarkedChanges) {
  // A verified address would send no e-mail, and the resend hook below would never record a count.
  users->current.vemail = false;
  auto& c = start();
  std::vector<std::size_t> marked;
  auth_repo->resend = [&](const std::string&, const std::string&) {
    marked.push_back(c.work_scope().changes());
  };
  // The hook fires before the armed error is thrown, so the count is taken even though this
  // confirmation is refused.
  users->on_confirm = [&] { marked.push_back(c.work_scope().changes()); };
  EXPECT_TRUE(run([&] { return c.request_email_verification_code(); }));
  users->fail = std::make_exception_ptr(test::api_error(1, "wrong code"));
  EXPECT_FALSE(run([&] { return c.confirm_account_deletion("111", ""); }));
  // The second value being 1 and not 2 also shows that the first mark was released when its call
  // ended.
  EXPECT_EQ(marked, (std::vector<std::size_t>{1u, 1u})) << "0: the call ran unmarked";
}

TEST_F(ProfileControllerTest, FailedRequestLeavesNothingPendingAndCancellationIsSilent) {
  auto& c = start();
  users->fail = std::make_exception_ptr(test::api_error(1, "refused"));
  EXPECT_FALSE(run([&] { return c.request_account_deletion(); }).has_value());
  EXPECT_FALSE(state().pending_challenge().has_value());
  EXPECT_FALSE(c.deleting());

  // Puts a request and a pending reauthentication into the state directly, since the refused
  // request above left nothing to cancel.
  state().begin_reauth(app::SelfDeletionChallenge{});
  users->fail = std::make_exception_ptr(test::api_error(1, "refused"));
  clear_notice();
  // Started without a task to wait for, hence settle() in place of run(). The server refuses the
  // call, yet the local state is cleared and no notice appears.
  c.cancel_account_deletion();
  settle();
  EXPECT_FALSE(state().pending_challenge().has_value());
  EXPECT_FALSE(state().reauth_pending());
  EXPECT_EQ(users->calls.back(), "cancel");
  EXPECT_EQ(notice(), "");
}

}  // namespace

namespace {

TEST(AccountDeletionRules, BalanceLineOnlyForPositiveNumbers) {
  // Comma and point both work as decimal separators, and trailing text such as "12,5x"
  // disqualifies the value. "1e-400" is too small for a double and would round to zero, yet it
  // counts as positive.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"0,00", false}, {"0", false},  {"abc", false},   {"", false},       {"12,50", true},
      {"3.5", true},   {"-1", false}, {"1e-400", true}, {"0.0000", false}, {"12,5x", false}};
  for (const auto& [balance, shown] : cases)
    EXPECT_EQ(app::shows_workspace_balance(balance), shown) << balance;
}

TEST(AccountDeletionRules, SubscriptionEndInLocalTimeWithMilliseconds) {
  // The formatter uses local time, so the zone is fixed to UTC and tzset() applies it before the
  // first conversion.
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-03-04 05:06:07.089 UTC, then with 123 microseconds more.
  const std::int64_t base = 1772600767089000;
  // The value counts microseconds: its last six digits, 089000, print as .089 because the final
  // three are zero. Adding 123 makes them 089123, and all six are printed.
  EXPECT_EQ(app::format_subscription_end(app::DateTime{base, true}), "2026-03-04 05:06:07.089");
  EXPECT_EQ(app::format_subscription_end(app::DateTime{base + 123, true}), "2026-03-04 05:06:07.089123");
}

}  // namespace
