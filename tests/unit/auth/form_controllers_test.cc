// The one-form sign-in controllers without a display: password reset,
// e-mail verification and registration.
#include <gtest/gtest.h>

#include "app/controller/auth/forgot_password_controller.h"
#include "app/controller/auth/sign_up_controller.h"
#include "app/controller/auth/verify_email_controller.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "tests/support/main_loop.h"
#include "tests/unit/auth/auth_test_support.h"

namespace {

using app::ForgotPasswordController;
using app::SignUpController;
using app::VerifyEmailController;

// The pointer is copied into the coroutine's frame, so the task does not depend on the lambda that
// started it. The repository itself is not copied and has to outlive the task.
app::Task<app::LegalCurrentSet> read_legal(test::FakeLegalRepository* repo) {
  auto read = repo->get_current_documents();
  app::LegalCurrentSet set = co_await std::move(read);
  co_return set;
}

class FormControllersTest : public test::AuthScreenTest {
 protected:
  // The form belongs to the controller, while the view is a member of the base fixture. A test
  // whose controller is already gone must set the form pointer to null, or this would call through
  // a dangling pointer.
  ~FormControllersTest() override {
    if (form) form->detach_view(&form_view);
  }
  app::LocalStorage& storage() { return locator().get<app::LocalStorage>(); }
  app::AppearanceNotifier& appearance() { return locator().get<app::ThemeCustomizer>().notifier(); }

  // Shared tail of the three screen helpers: registers the controller, remembers its form,
  // attaches the view and lets pending work finish. Without the attached view the form would not
  // validate. T has to offer form().
  template <typename T>
  T& put(std::unique_ptr<T> made, const char* tag) {
    // The registry takes the controller over, so from here on it is reached through the returned
    // reference; the moved-from pointer is empty.
    T& c = registry.put(std::move(made), tag);
    form = &c.form();
    form->attach_view(&form_view);
    settle();
    return c;
  }
  // The route serves twice: it is opened as the current page, and the controller takes the e-mail
  // prefill from its query.
  ForgotPasswordController& reset_screen(const std::string& route) {
    open(route);
    return put(std::make_unique<ForgotPasswordController>(appearance(), *navigation, route),
               ForgotPasswordController::kTag);
  }
  VerifyEmailController& verify_screen(const std::string& route) {
    open(route);
    return put(std::make_unique<VerifyEmailController>(appearance(), *navigation, route),
               VerifyEmailController::kTag);
  }
  // The controller reads the legal set through the hook while the screen is being set up, so a
  // test scripts legal_repo before calling this. The base address comes back as the page_url of an
  // acceptance.
  SignUpController& sign_up_screen() {
    open("/auth/register_account");
    app::AuthScreenHooks hooks;
    hooks.current_legal_documents = [this] { return read_legal(legal_repo.get()); };
    hooks.base_address = "file:///opt/quenlo/";
    return put(std::make_unique<SignUpController>(*navigation, hooks), SignUpController::kTag);
  }
  void type(const std::string& name, const std::string& text) { form->get_controller(name)->set_text(text); }
  // Runs validation again on the current text instead of reading a stored message. A refusal that
  // the controller put on the field shows up here too; an empty optional means that the field is
  // accepted.
  std::optional<std::string> error_of(const std::string& name) {
    return form->validate_field(name, form->get_controller(name)->text());
  }

  // Not owned. Null until put() has run, and to be set to null again once the controller goes,
  // whether by removal or with its route.
  app::MyFormValidator* form = nullptr;
};

// --- password reset ----------------------------------------------------------

TEST_F(FormControllersTest, ResetPrefillsFromTheQueryOrTheLastEmail) {
  // The stored address differs from the one in the query, so the first half shows that the query
  // wins and the second that the stored one is the fallback.
  test::run_task(storage().set_last_auth_email("stored@mail.ru"));
  reset_screen("/auth/forgot_password?email=given%40mail.ru");
  EXPECT_EQ(form->get_controller("email")->text(), "given@mail.ru");
  registry.remove<ForgotPasswordController>(ForgotPasswordController::kTag);
  // The form went with the removed controller; the next put() points this at the new one.
  form = nullptr;
  reset_screen("/auth/forgot_password");
  EXPECT_EQ(form->get_controller("email")->text(), "stored@mail.ru");
}

TEST_F(FormControllersTest, AResetRequestStoresSendsAndOpensAFreshSignIn) {
  std::vector<std::string> sent;
  auth_repo->reset_password = [&sent](const std::string& email, const std::string& language) {
    sent.push_back(email + " " + language);
  };
  // The reset is pushed on top of the sign-in here, unlike in reset_screen(), which opens it
  // directly. The history check below needs the sign-in underneath.
  open("/auth/login");
  navigator->to("/auth/forgot_password");
  auto& c =
      put(std::make_unique<ForgotPasswordController>(appearance(), *navigation, "/auth/forgot_password"),
          ForgotPasswordController::kTag);
  type("email", "  Anna@GMail.com ");  // any domain is accepted here
  test::run_task(c.on_login());
  settle();
  EXPECT_EQ(sent, (std::vector<std::string>{"anna@gmail.com en"}));
  EXPECT_EQ(storage().get_last_auth_email(), "anna@gmail.com");
  EXPECT_EQ(navigator->history(), (std::vector<std::string>{"/auth/login"})) << "no way back to the reset";
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "A password reset e-mail has been sent.");
  form = nullptr;  // went with its route
}

TEST_F(FormControllersTest, AFailedResetShowsUnderTheFieldAndKeepsTheStoredAddress) {
  auth_repo->reset_password = [](const std::string&, const std::string&) {
    throw test::api_error(50000, "no");
  };
  auto& c = reset_screen("/auth/forgot_password");
  type("email", "Anna@mail.ru");
  test::run_task(c.on_login());
  EXPECT_TRUE(error_of("email").has_value());
  EXPECT_EQ(form->get_controller("email")->text(), "Anna@mail.ru");
  // The address is stored although the server refused, in its lower-case form, while the field
  // keeps the text as typed.
  EXPECT_EQ(storage().get_last_auth_email(), "anna@mail.ru");
  EXPECT_FALSE(c.submitting());

  // Opened directly: the way back replaces it with the sign-in.
  c.goto_log_in();
  settle();
  EXPECT_EQ(navigator->history(), (std::vector<std::string>{"/auth/login"}));
  form = nullptr;
}

// --- e-mail verification -----------------------------------------------------

TEST_F(FormControllersTest, VerificationSendsTheNormalisedAddressAndReturnsTheGivenOne) {
  std::vector<std::string> verified;
  auth_repo->verify = [&verified](const std::string& email, const std::string& code) {
    verified.push_back(email + " " + code);
  };
  auto& c = verify_screen("/auth/verify_email?email=Anna%40Mail.ru");
  EXPECT_EQ(c.email(), "Anna@Mail.ru");
  type("code", "12345");
  test::run_task(c.on_verify());
  // Five characters stop at the form and the server is not called; the sixth lets the same screen
  // go through.
  EXPECT_EQ(error_of("code"), "Need 6 characters");
  EXPECT_TRUE(verified.empty());

  type("code", "123456");
  test::run_task(c.on_verify());
  settle();
  EXPECT_EQ(verified, (std::vector<std::string>{"anna@mail.ru 123456"}));
  // The given address is encoded again for the query, so "@" turns back into "%40" and the
  // capitals stay.
  EXPECT_EQ(route(), "/auth/login?email=Anna%40Mail.ru");
  form = nullptr;
}

TEST_F(FormControllersTest, WithoutAnAddressNothingIsSent) {
  // FAIL() records the failure and returns from the lambda alone, which is why it needs a lambda
  // returning void. The test body itself would run on.
  auth_repo->verify = [](const std::string&, const std::string&) { FAIL() << "sent"; };
  auth_repo->resend = [](const std::string&, const std::string&) { FAIL() << "sent"; };
  auto& c = verify_screen("/auth/verify_email");
  EXPECT_EQ(c.email(), "");
  type("code", "123456");
  test::run_task(c.on_verify());
  // The code is well-formed, so the message can come from the missing address alone. Verifying and
  // resending both report it at the code field.
  EXPECT_EQ(error_of("code"), "The e-mail address to confirm is missing or invalid.");
  test::run_task(c.on_resend_code());
  EXPECT_EQ(error_of("code"), "The e-mail address to confirm is missing or invalid.");
  EXPECT_FALSE(c.submitting());
  EXPECT_FALSE(c.resending());
}

TEST_F(FormControllersTest, ResendEmptiesTheCodeOrShowsTheRefusal) {
  std::vector<std::string> resent;
  // Captured by reference, so that flipping it later makes the same handler refuse.
  bool refuse = false;
  auth_repo->resend = [&](const std::string& email, const std::string& language) {
    if (refuse) throw test::api_error(50000, "no");
    resent.push_back(email + " " + language);
  };
  auto& c = verify_screen("/auth/verify_email?email=anna%40mail.ru");
  // Two characters would not pass verification, yet a resend goes ahead, and its success clears
  // them. After the refusal below, "654321" stays in the field.
  type("code", "12");
  test::run_task(c.on_resend_code());
  EXPECT_EQ(resent, (std::vector<std::string>{"anna@mail.ru en"}));
  EXPECT_EQ(form->get_controller("code")->text(), "");
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "A new code has been sent.");

  refuse = true;
  type("code", "654321");
  test::run_task(c.on_resend_code());
  EXPECT_TRUE(error_of("code").has_value());
  EXPECT_EQ(form->get_controller("code")->text(), "654321");
}

// --- registration ------------------------------------------------------------

struct SignUpCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string full_name, email, password, confirm;
  // The field expected to be refused, with its exact message in the next member.
  std::string field;
  std::string message;
};

class SignUpForm : public FormControllersTest, public ::testing::WithParamInterface<SignUpCase> {};

// Each row breaks one rule and keeps the other fields valid, so the message can be tied to a
// single field. Reaching the server fails the test.
TEST_P(SignUpForm, RefusedBeforeTheServer) {
  const SignUpCase& row = GetParam();
  auth_repo->register_account = [](const app::Registration&) { FAIL() << "sent"; };
  auto& c = sign_up_screen();
  type("name", row.full_name);
  type("email", row.email);
  type("password", row.password);
  type("confirm_password", row.confirm);
  test::run_task(c.on_login());
  EXPECT_EQ(error_of(row.field), row.message);
  EXPECT_FALSE(c.submitting());
}

// The seven-character password is repeated in the confirmation, so the mismatch rule stays out of
// that row. "12345678 " against "12345678" shows that the confirmation is compared without
// trimming.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignUpForm,
    ::testing::Values(SignUpCase{"short_name", "A", "anna@mail.ru", "12345678", "12345678", "name",
                                 "Name should be at least 2 characters long"},
                      SignUpCase{"foreign_domain", "Anna", "anna@gmail.com", "12345678", "12345678", "email",
                                 "Use an address in a Russian mail service"},
                      SignUpCase{"short_password", "Anna", "anna@mail.ru", "1234567", "1234567", "password",
                                 "Longer than 8 characters"},
                      SignUpCase{"trailing_blank", "Anna", "anna@mail.ru", "12345678", "12345678 ",
                                 "confirm_password", "The passwords do not match."}),
    [](const ::testing::TestParamInfo<SignUpCase>& info) { return std::string(info.param.name); });

TEST_F(FormControllersTest, ARegistrationWithTheLegalAcceptance) {
  legal_repo->current = test::complete_legal_set();
  std::vector<app::Registration> sent;
  auth_repo->register_account = [&sent](const app::Registration& r) { sent.push_back(r); };
  auto& c = sign_up_screen();
  EXPECT_TRUE(c.requires_legal()) << "the refresh filled the cache";
  type("name", " Anna ");
  type("email", " Anna@Mail.RU ");
  type("password", "12345678");
  type("confirm_password", "12345678");
  test::run_task(c.on_login());
  // A valid form is not enough while the set requires acceptance: the first attempt ends in a
  // notice and nothing is sent.
  EXPECT_TRUE(sent.empty());
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Please accept the documents to continue.");

  // The fields still hold their text, so accepting is all that the second attempt adds.
  c.set_legal_accepted(true);
  test::run_task(c.on_login());
  settle();
  ASSERT_EQ(sent.size(), 1u);
  // The name goes out with its blanks as typed, whereas the e-mail is trimmed and lower-cased.
  EXPECT_EQ(sent[0].name, " Anna ");
  EXPECT_EQ(sent[0].email, "anna@mail.ru");
  EXPECT_EQ(sent[0].language, "en");
  ASSERT_TRUE(sent[0].legal);
  // One item for each of the four documents in the complete set.
  EXPECT_EQ(sent[0].legal->items.size(), 4u);
  EXPECT_EQ(sent[0].legal->page_url, "file:///opt/quenlo/");
  EXPECT_EQ(route(), "/auth/login");
  form = nullptr;
}

TEST_F(FormControllersTest, AnIncompleteSetRegistersWithoutAcceptance) {
  legal_repo->current = test::complete_legal_set();
  // Three of the four registration kinds are left. Such a set asks for no acceptance, and the
  // registration goes out without one.
  legal_repo->current.documents.pop_back();
  std::vector<app::Registration> sent;
  auth_repo->register_account = [&sent](const app::Registration& r) { sent.push_back(r); };
  auto& c = sign_up_screen();
  EXPECT_FALSE(c.requires_legal());
  type("name", "Anna");
  type("email", "anna@mail.ru");
  type("password", "12345678");
  type("confirm_password", "12345678");
  test::run_task(c.on_login());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].legal);
  form = nullptr;
}

TEST_F(FormControllersTest, RegistrationClosedFollowsTheServer) {
  // The cache is a process-wide instance, filled before the screen opens so that the controller
  // finds a closed registration there.
  app::LegalBundleCache::instance().set_current(test::complete_legal_set(false));
  legal_repo->current_fails = true;
  auto& closed = sign_up_screen();
  EXPECT_TRUE(closed.registration_closed()) << "from the cached set; a failed refresh changes nothing";
  registry.remove<SignUpController>(SignUpController::kTag);
  form = nullptr;

  legal_repo->current_fails = false;
  legal_repo->current = test::complete_legal_set(true);
  auto& c = sign_up_screen();
  EXPECT_FALSE(c.registration_closed()) << "the refresh reports registration open";

  // The server has the last word: the set says open, but the answer 21007 turns the screen to
  // closed and shows the notice.
  auth_repo->register_account = [](const app::Registration&) { throw test::api_error(21007); };
  // The complete set requires acceptance; without this line on_login() would stop at the notice
  // about the documents and not reach the server.
  c.set_legal_accepted(true);
  type("name", "Anna");
  type("email", "anna@mail.ru");
  type("password", "12345678");
  type("confirm_password", "12345678");
  test::run_task(c.on_login());
  EXPECT_TRUE(c.registration_closed());
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Registration of new accounts is closed at the moment.");
  EXPECT_FALSE(c.submitting());
}

}  // namespace
