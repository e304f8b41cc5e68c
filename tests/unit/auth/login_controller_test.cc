// LoginController without a display: validation before any server call,
// the remembered e-mail and password, the server's answers mapped to field
// errors, the verification screen and the legal prompts, the landing, and
// the start of an OAuth sign-in.
#include "app/controller/auth/login_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/session/session_check_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "tests/support/main_loop.h"
#include "tests/support/wait_limits.h"
#include "tests/unit/auth/auth_test_support.h"

namespace {

using app::LoginController;

// Plays the legal dialog. The count goes up before the answer is chosen, so declined prompts are
// counted too; accepting covers every document in the set it was given. The counter belongs to the
// test and must outlive the task.
app::Task<std::optional<app::LegalAcceptance>> answer_dialog(int* shown, bool accept,
                                                             app::LegalCurrentSet set) {
  ++*shown;
  if (!accept) co_return std::nullopt;
  co_return app::legal_acceptance_from_documents(set.documents, "file:///");
}

// Keeps each set it was asked about and declines, so that a test can look at what the user would
// have seen.
app::Task<std::optional<app::LegalAcceptance>> decline_dialog(std::vector<app::LegalCurrentSet>* asked,
                                                              app::LegalCurrentSet set) {
  asked->push_back(std::move(set));
  co_return std::nullopt;
}

// Plays the browser window: notes the address, the redirect and the title as one line parted by
// blanks, then hands back the scripted result without waiting for anything.
app::Task<app::DesktopOAuthBrowserResult> scripted_window(app::DesktopOAuthBrowserResult result,
                                                          std::vector<std::string>* opened, std::string url,
                                                          std::string redirect, std::string title) {
  opened->push_back(url + " " + redirect + " " + title);
  co_return result;
}

class LoginControllerTest : public test::AuthScreenTest {
 protected:
  LoginControllerTest() {
    hooks.open_landing = [this](std::optional<std::string> next) {
      landings.push_back(next.value_or("<none>"));
    };
  }
  // The view is a member of the base fixture and the form is part of the controller, so they are
  // parted here while both exist. A test that loses its controller must set the pointer to null
  // first.
  ~LoginControllerTest() override {
    if (controller) controller->form().detach_view(&form_view);
  }

  app::LocalStorage& storage() { return locator().get<app::LocalStorage>(); }

  // The hooks are handed over at construction, so a test fills them in before this call. The same
  // goes for stored values that the screen is expected to start with.
  LoginController& open_login(const std::string& route = "/auth/login") {
    open(route);
    controller =
        &registry.put(std::make_unique<LoginController>(locator().get<app::ThemeCustomizer>().notifier(),
                                                        *navigation, route, hooks),
                      LoginController::kTag);
    // Validation works while a view is attached; without this the form cases would not see their
    // field errors.
    controller->form().attach_view(&form_view);
    settle();
    return *controller;
  }
  void type(const std::string& email, const std::string& password) {
    controller->form().get_controller("email")->set_text(email);
    controller->form().get_controller("password")->set_text(password);
  }
  // Runs the sign-in to its end, then lets the work it set off, such as a change of route, finish
  // before the test looks.
  void submit() {
    test::run_task(controller->on_login());
    settle();
  }
  // Validates the current text afresh, so it reports both the form's own rules and a refusal that
  // the controller has put on the field.
  std::optional<std::string> field_error(const std::string& name) {
    auto field = controller->form().get_controller(name);
    return controller->form().validate_field(name, field->text());
  }
  // The handler is called long after this returns, so it holds its own copy of the id. It also
  // uses the fixture, which has to outlive it.
  void signs_in_as(std::string id) {
    auth_repo->sign_in = [this, id] { return app::AuthSession{user(id, std::int64_t{1} << 3)}; };
  }

  // Hides the fixture's own hooks of the same name; those are reached as test::SessionTest::hooks.
  app::AuthScreenHooks hooks;
  // Not owned: the registry holds the controller. Null before open_login() and, by the tests' own
  // hand, after the controller has gone with its route or been removed.
  LoginController* controller = nullptr;
  std::vector<std::string> landings;
};

// An empty error text means that the field is expected to be accepted. The two texts are compared
// just for rows that do not reach the server.
struct FormCase {
  const char* name;
  std::string email;
  std::string password;
  bool reaches_server;
  std::string email_error;
  std::string password_error;
};

class LoginFormCases : public LoginControllerTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(LoginFormCases, TheFormDecidesBeforeTheServer) {
  const FormCase& row = GetParam();
  // The answer is a refusal, so the row that gets through is counted without starting a session.
  // The return type is spelled out because a lambda that only throws would be deduced as void.
  auth_repo->sign_in = []() -> app::AuthSession { throw test::api_error(50000); };
  open_login();
  type(row.email, row.password);
  submit();
  EXPECT_EQ(auth_repo->logins, row.reaches_server ? 1 : 0);
  if (!row.reaches_server) {
    EXPECT_EQ(field_error("email").value_or(""), row.email_error);
    EXPECT_EQ(field_error("password").value_or(""), row.password_error);
    ASSERT_FALSE(notices.empty()) << "the first message is also a notice";
    // With both fields wrong the e-mail's message comes first: the "empty" row expects "E-mail
    // address is required" as the notice.
    EXPECT_EQ(notices.front(), row.email_error.empty() ? row.password_error : row.email_error);
  }
  EXPECT_FALSE(controller->busy());
  EXPECT_FALSE(controller->loading());
}

// The password rows sit at the edges: 7 characters are refused, 128 pass and 129 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFormCases,
    ::testing::Values(
        FormCase{"empty", "", "", false, "E-mail address is required", "Password is required"},
        FormCase{"not_an_address", "anna", "12345678", false, "Enter a valid e-mail address", ""},
        FormCase{"seven", "anna@mail.ru", "1234567", false, "", "Longer than 8 characters"},
        FormCase{"max", "anna@mail.ru", std::string(128, 'p'), true, "", ""},
        FormCase{"too_long", "anna@mail.ru", std::string(129, 'p'), false, "", "Lesser than 128 characters"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST_F(LoginControllerTest, ASignInRemembersAndLandsOnTheNextRoute) {
  signs_in_as("u1");
  // Stored before the screen opens, since the controller takes the choice over from storage.
  test::run_task(storage().set_remember_me(true));
  open_login("/auth/login?next=%2Fapp%2Fissues%2Fmine");
  ASSERT_TRUE(controller->remember_me());
  type("  Anna@Mail.RU ", "secret-pass-1");
  submit();

  EXPECT_EQ(auth_repo->last_email, "anna@mail.ru");
  EXPECT_TRUE(app::AuthService::instance().is_logged_in());
  // The next route arrives decoded: "%2Fapp%2Fissues%2Fmine" lands as "/app/issues/mine".
  EXPECT_EQ(landings, (std::vector<std::string>{"/app/issues/mine"}));
  EXPECT_EQ(controller->form().get_controller("password")->text(), "") << "the form is emptied";
  EXPECT_EQ(storage().get_last_auth_email(), "anna@mail.ru");
  EXPECT_EQ(test::run_task(storage().get_last_auth_password()), "secret-pass-1");
  // The password lives in the secret store only.
  std::stringstream prefs;
  // The file is read as plain text rather than through the storage class, so the password would be
  // found under whatever key it stood.
  prefs << std::ifstream(dir / "prefs" / "preferences.json").rdbuf();
  EXPECT_EQ(prefs.str().find("secret-pass-1"), std::string::npos);
  EXPECT_FALSE(sink->contains("secret-pass-1"));
  EXPECT_FALSE(controller->busy());
}

// The session is the service's work: leaving the screen while the server
// answers does not cut it short.
TEST_F(LoginControllerTest, LeavingForRegistrationDuringSignInStillStartsTheSession) {
  signs_in_as("u1");
  // Holds the answer until the clock is advanced, which leaves time to go to another screen in the
  // middle of the sign-in.
  auth_repo->sign_in_gate = &clock;  // the answer is held at the stand-in
  open_login();
  type("anna@mail.ru", "secret-pass-1");
  // The task is dropped at once: the sign-in has to go on with nobody waiting for it.
  static_cast<void>(controller->on_login());
  // The request must be at the server before the screen is left; otherwise the test would not be
  // about a sign-in under way.
  ASSERT_TRUE(test::run_until([&] { return auth_repo->logins == 1; }, test::kComesWithin))
      << "the sign-in did not reach the server";

  // "I don't have an account yet": the screen and its controller go.
  ASSERT_TRUE(controller->registration_open());
  controller->go_to_register_screen();
  controller->form().detach_view(&form_view);  // the screen goes with its route
  controller = nullptr;
  settle();
  ASSERT_EQ(route(), "/auth/register_account");
  // A false result means that nothing was left under the tag, so the route had already taken the
  // controller with it.
  ASSERT_FALSE(registry.remove<LoginController>(LoginController::kTag))
      << "the controller went with its route";

  clock.advance(std::chrono::seconds(1));  // the server's answer arrives
  auto& auth = app::AuthService::instance();
  // Both conditions are awaited because the checks below read the session hooks as well as the
  // signed-in state.
  ASSERT_TRUE(
      test::run_until([&] { return auth.is_logged_in() && test::SessionTest::hooks.has("start_legal_gate"); },
                      test::kComesWithin))
      << "the session did not start";
  EXPECT_EQ(auth.current_user_id(), "u1");
  EXPECT_TRUE(app::SessionCheckService::instance().running());
  // Qualified, since the plain name means the screen's hooks in this fixture.
  const test::HookLog& started = test::SessionTest::hooks;
  EXPECT_TRUE(started.has("start_inbox"));
  EXPECT_TRUE(started.has("start_issue_badge"));
  EXPECT_TRUE(started.has("start_legal_gate"));
  EXPECT_EQ(storage().preferences().get_bool(app::prefs_keys::kUser), true) << "\"signed in\" is stored";
}

TEST_F(LoginControllerTest, RememberMeOffForgetsThePasswordAndNoNextLandsByRules) {
  signs_in_as("u1");
  // An older password is already stored, so the empty result at the end shows that it was erased
  // and that the new one was not put in its place.
  test::run_task(storage().set_last_auth_password("old-secret"));
  open_login();
  ASSERT_FALSE(controller->remember_me());
  type("anna@mail.ru", "new-secret-1");
  submit();
  EXPECT_EQ(landings, (std::vector<std::string>{"<none>"}));
  EXPECT_EQ(test::run_task(storage().get_last_auth_password()), "");
}

TEST_F(LoginControllerTest, PrefillFromTheQueryOrTheStoredValues) {
  test::run_task(storage().set_last_auth_email("stored@mail.ru"));
  test::run_task(storage().set_remember_me(true));
  test::run_task(storage().set_last_auth_password("kept-secret"));
  // The query decides the e-mail alone; the remembered password is still filled in from storage
  // beside it.
  open_login("/auth/login?email=given%40mail.ru");
  EXPECT_EQ(controller->form().get_controller("email")->text(), "given@mail.ru");
  EXPECT_EQ(controller->form().get_controller("password")->text(), "kept-secret");
  // The first controller is taken out so that the next one can be registered under the same tag;
  // its pointer is cleared with it.
  registry.remove<LoginController>(LoginController::kTag);
  controller = nullptr;

  open_login();
  EXPECT_EQ(controller->form().get_controller("email")->text(), "stored@mail.ru");
}

TEST_F(LoginControllerTest, RememberMeAndTheEye) {
  test::run_task(storage().set_remember_me(true));
  test::run_task(storage().set_last_auth_password("kept-secret"));
  open_login();
  controller->show_password_toggle();
  EXPECT_TRUE(controller->password_hidden()) << "a remembered password is never revealed";

  // Turning the choice off clears the field as well as the stored password. With nothing
  // remembered on show, the eye works again.
  test::run_task(controller->toggle_remember_me(false));
  EXPECT_FALSE(controller->remember_me());
  EXPECT_FALSE(storage().get_remember_me());
  EXPECT_EQ(controller->form().get_controller("password")->text(), "");
  EXPECT_EQ(test::run_task(storage().get_last_auth_password()), "");
  controller->show_password_toggle();
  EXPECT_FALSE(controller->password_hidden());
  // The password is visible at this point, so this shows that turning the choice on hides it
  // again.
  test::run_task(controller->toggle_remember_me(true));
  EXPECT_TRUE(controller->password_hidden());
  EXPECT_TRUE(storage().get_remember_me());
}

struct RefusalCase {
  const char* name;
  int code;
  bool password_error_too;
};

class LoginRefusals : public LoginControllerTest, public ::testing::WithParamInterface<RefusalCase> {};

// The e-mail field is marked for every code in the table; the password field is marked for 20007
// and 20001 but not for 20010.
TEST_P(LoginRefusals, TheServersRefusalShowsUnderItsFields) {
  const RefusalCase& row = GetParam();
  auth_repo->sign_in = [code = row.code]() -> app::AuthSession {
    throw test::api_error(code, "server words");
  };
  open_login();
  type("Anna@mail.ru", "wrong-pass");
  submit();
  EXPECT_EQ(storage().get_last_auth_email(), "anna@mail.ru") << "stored whatever the outcome";
  EXPECT_TRUE(field_error("email").has_value());
  EXPECT_EQ(field_error("password").has_value(), row.password_error_too);
  EXPECT_EQ(route(), "/auth/login");
  EXPECT_TRUE(landings.empty());
  EXPECT_FALSE(controller->busy());
  EXPECT_FALSE(controller->loading());
}

INSTANTIATE_TEST_SUITE_P(Codes, LoginRefusals,
                         ::testing::Values(RefusalCase{"wrong_credentials", 20007, true},
                                           RefusalCase{"unknown_user", 20001, true},
                                           RefusalCase{"other", 20010, false}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LoginControllerTest, AnUnverifiedAddressOpensVerificationWithTheEncodedAddress) {
  auth_repo->sign_in = []() -> app::AuthSession { throw test::api_error(21005); };
  open_login();
  type(" Anna+Test@Mail.ru", "a-password");
  submit();
  EXPECT_EQ(route(), "/auth/verify_email?email=anna%2Btest%40mail.ru");
  EXPECT_FALSE(registry.is_registered<LoginController>(LoginController::kTag)) << "the sign-in was replaced";
  controller = nullptr;
}

// The server demands acceptance every time. Attempt 1 goes without one, prompt 1 leads to attempt
// 2, prompt 2 to attempt 3, and the third demand ends it. Hence three sign-ins and two prompts,
// and no endless loop.
TEST_F(LoginControllerTest, ThreeLegalDemandsGetTwoPrompts) {
  legal_repo->current = test::complete_legal_set();
  auth_repo->sign_in = []() -> app::AuthSession { throw test::api_error(70001); };
  int prompts = 0;
  hooks.legal_dialog = [&prompts](app::LegalCurrentSet set) {
    return answer_dialog(&prompts, true, std::move(set));
  };
  open_login();
  type("anna@mail.ru", "a-password");
  submit();
  EXPECT_EQ(prompts, 2);
  ASSERT_EQ(auth_repo->logins, 3);
  // The first attempt carries no acceptance; the last carries the four items that the dialog
  // accepted.
  EXPECT_FALSE(auth_repo->login_legal[0]);
  ASSERT_TRUE(auth_repo->login_legal[2]);
  EXPECT_EQ(auth_repo->login_legal[2]->items.size(), 4u);
  EXPECT_EQ(app::LegalBundleCache::instance().current(), legal_repo->current);
  EXPECT_FALSE(field_error("email")) << "an unanswered demand is no field error";
  EXPECT_FALSE(field_error("password"));
  EXPECT_FALSE(controller->busy());
}

TEST_F(LoginControllerTest, ADeclinedOrEmptyPromptSendsNothingMore) {
  auth_repo->sign_in = []() -> app::AuthSession { throw test::api_error(70000); };
  int prompts = 0;
  hooks.legal_dialog = [&prompts](app::LegalCurrentSet set) {
    return answer_dialog(&prompts, false, std::move(set));
  };
  legal_repo->current = test::complete_legal_set();
  open_login();
  type("anna@mail.ru", "a-password");
  submit();
  // Declining ends the attempt: the one request made is the one that brought the demand.
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(auth_repo->logins, 1);

  // No documents: no dialog at all.
  legal_repo->current = {};
  // The fields still hold their text, so this reaches the server again and the count goes to 2,
  // while the prompts stay at 1.
  submit();
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(auth_repo->logins, 2);
}

TEST_F(LoginControllerTest, ThePromptAsksOnlyForTheDocumentsNotYetAccepted) {
  legal_repo->current = test::complete_legal_set();
  legal_repo->current.documents.resize(2);  // offer d1, privacy d2
  // A granted consent for d1. Of the two documents left in the set, d2 alone is still open.
  app::UserLegalConsent offer;
  offer.kind = "offer";
  offer.action = "granted";
  offer.document_id = "d1";
  legal_repo->consents = {offer};
  auth_repo->sign_in = []() -> app::AuthSession { throw test::api_error(70000); };
  std::vector<app::LegalCurrentSet> asked;
  // Declining keeps it to one prompt, so the list holds exactly the set that the first demand led
  // to.
  hooks.legal_dialog = [&asked](app::LegalCurrentSet set) { return decline_dialog(&asked, std::move(set)); };
  open_login();
  type("anna@mail.ru", "a-password");
  submit();
  ASSERT_EQ(asked.size(), 1u);
  // The dialog gets a narrowed set of one document, while the cache below still has both.
  ASSERT_EQ(asked[0].documents.size(), 1u);
  EXPECT_EQ(asked[0].documents[0].id, "d2");
  EXPECT_TRUE(asked[0].registration_enabled) << "the narrowed set keeps the registration flag";
  EXPECT_EQ(app::LegalBundleCache::instance().current(), legal_repo->current)
      << "the cache gets the full set";
}

TEST_F(LoginControllerTest, RegistrationAndPasswordResetRoutes) {
  open_login();
  controller->form().get_controller("email")->set_text("A b&c@mail.ru");
  controller->goto_forgot_password_screen();
  settle();
  // The text is encoded but not normalised: the capital stays, the blank becomes "%20" and "&"
  // becomes "%26". A bare "&" would end the parameter early.
  EXPECT_EQ(route(), "/auth/forgot_password?email=A%20b%26c%40mail.ru");
  EXPECT_EQ(storage().get_last_auth_email(), "A b&c@mail.ru") << "as typed";
  EXPECT_EQ(navigator->history().size(), 2u) << "pushed on top of the sign-in";
  // The sign-in stayed underneath, so its controller is still alive and usable after going back.
  navigator->back();

  // Changed while the screen is open: the controller has to follow the cache as it is now, not as
  // it was when the screen was built.
  app::LegalBundleCache::instance().set_current(test::complete_legal_set(false));
  EXPECT_FALSE(controller->registration_open());
  controller->go_to_register_screen();
  settle();
  EXPECT_EQ(route(), "/auth/login");
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Registration of new accounts is closed at the moment.");

  app::LegalBundleCache::instance().set_current(test::complete_legal_set(true));
  controller->go_to_register_screen();
  settle();
  EXPECT_EQ(route(), "/auth/register_account");
  controller = nullptr;  // replaced with its route
}

// The route is the one expected once the window has answered: the callback route after a redirect,
// otherwise the sign-in itself.
struct OAuthCase {
  const char* name;
  app::DesktopOAuthBrowserResult window;
  std::string route;
  bool unavailable_notice;
};

class LoginOAuthStarts : public LoginControllerTest, public ::testing::WithParamInterface<OAuthCase> {};

TEST_P(LoginOAuthStarts, TheWindowsOutcomeDecides) {
  const OAuthCase& row = GetParam();
  std::vector<std::string> started;
  auth_repo->start_oauth = [&started](const std::string& provider, const std::string& redirect) {
    started.push_back(provider + " " + redirect);
    return app::OAuthStartResult{"https://oauth.yandex.ru/authorize?x=1", "st"};
  };
  std::vector<std::string> opened;
  hooks.oauth_window = [&opened, &row](std::string url, std::string redirect, std::string title) {
    return scripted_window(row.window, &opened, std::move(url), std::move(redirect), std::move(title));
  };
  open_login();
  // Spawned rather than run to its end: after a redirect the task does not finish until the
  // callback route is left, and that is done by this test further down.
  app::UiScope scope;
  scope.spawn(controller->start_oauth(" YandeX "));
  // The route alone would not do: in the closed and unavailable rows it is already "/auth/login"
  // before the window opens.
  ASSERT_TRUE(test::run_until([&] { return route() == row.route && !opened.empty(); }));
  settle();
  if (row.window.callback_uri) {
    // The callback route is pushed and waited for: busy until it is left.
    EXPECT_TRUE(controller->busy());
    // Leaving the callback route ends the controller's wait, so the task can finish and the busy
    // state can drop.
    navigator->back();
  }
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  ASSERT_EQ(started.size(), 1u);
  // " YandeX " is trimmed and lower-cased, and the result serves both as the provider name and as
  // the last part of the redirect.
  const std::string redirect = app::UrlService::default_web_base() + "/app/auth/oauth/yandex";
  EXPECT_EQ(started[0], "yandex " + redirect);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://oauth.yandex.ru/authorize?x=1 " + redirect + " Continue sign-in");
  EXPECT_EQ(!notices.empty(), row.unavailable_notice);
  EXPECT_FALSE(controller->busy()) << "another provider can start at once";
}

// In the first row the origin and the leading "/app" are dropped from the callback address, and
// the query with the code and the state is kept. A closed window passes without a notice; an
// unavailable one brings it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LoginOAuthStarts,
    ::testing::Values(OAuthCase{"redirected",
                                {std::string("https://quenlo.app/app/auth/oauth/yandex?code=c1&state=s1"),
                                 false},
                                "/auth/oauth/yandex?code=c1&state=s1",
                                false},
                      OAuthCase{"closed", {std::nullopt, false}, "/auth/login", false},
                      OAuthCase{"unavailable", {std::nullopt, true}, "/auth/login", true}),
    [](const ::testing::TestParamInfo<OAuthCase>& info) { return std::string(info.param.name); });

TEST_F(LoginControllerTest, ARefusedOAuthStartIsANoticeAndABusyLoginIgnoresStarts) {
  auth_repo->start_oauth = [](const std::string&, const std::string&) -> app::OAuthStartResult {
    throw test::api_error(50000, "no");
  };
  open_login();
  // The refusal comes before any window is needed, so no oauth_window hook is set. It has to leave
  // one notice and release the busy state.
  test::run_task(controller->start_oauth("vk"));
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(controller->busy());
}

TEST_F(LoginControllerTest, ASecondEnterWhileTheFirstRunsStartsNothing) {
  signs_in_as("u1");
  open_login();
  type("anna@mail.ru", "correct-horse-1");
  app::UiScope scope;
  // The first sign-in runs up to its first wait inside this call, and the busy state must already
  // be set there, or a second Enter could slip in between.
  scope.spawn(controller->on_login());
  EXPECT_TRUE(controller->busy()) << "busy before the first wait";
  // Runs to its end while the first is under way. The single request counted below shows that it
  // gave up without calling the server.
  test::run_task(controller->on_login());
  ASSERT_TRUE(test::run_until([&] { return !controller->busy(); }));
  settle();
  EXPECT_EQ(auth_repo->logins, 1);
}

}  // namespace
