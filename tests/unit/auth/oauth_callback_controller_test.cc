// OAuthCallbackController without a display: the callback's parameters, the
// completion and sign-in, the legal step with its resend, registration
// closed, and the failures shown with the way back.
#include "app/controller/auth/oauth_callback_controller.h"

#include <gtest/gtest.h>

#include "app/helpers/navigation/route_query.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "tests/support/main_loop.h"
#include "tests/unit/auth/auth_test_support.h"

namespace {

using app::OAuthCallbackController;

// Drives the controller from the moment a provider sends the user back. The tests script what the
// server answers, call arrive() to open the callback route and run the completion, then check what
// was sent, where the user landed and which error is shown. The fixture's hooks and fakes write
// into shared vectors and counters, so the scripted values must be set before arrive(). A
// completion ends in a landing, a legal step, a closed-registration dialog or an error text.
const char* const kFailedText = "Could not sign in through the provider. Try again.";

// A free coroutine with the pointer as a parameter, so the pointer is kept in the coroutine frame;
// the repository must outlive the task.
app::Task<app::LegalCurrentSet> read_legal(test::FakeLegalRepository* repo) {
  auto read = repo->get_current_documents();
  app::LegalCurrentSet set = co_await std::move(read);
  co_return set;
}

// Finishes at once, as if the user dismissed the dialog immediately, so the controller can go on
// to the sign-in page.
app::Task<void> count_dialog(int* shown) {
  ++*shown;
  co_return;
}

class OAuthCallbackTest : public test::AuthScreenTest {
 protected:
  OAuthCallbackTest() {
    hooks.open_landing = [this](std::optional<std::string> next) {
      landings.push_back(next.value_or("<none>"));
    };
    hooks.current_legal_documents = [this] { return read_legal(legal_repo.get()); };
    // The attempt is recorded before it may throw, so a refused completion counts as well.
    auth_repo->complete_oauth = [this](const app::OAuthCompletion& c) {
      completions.push_back(c);
      if (complete_fails) throw test::api_error(*complete_fails, "server words");
      // Answers are handed out by call number and the last one repeats: with two answers, call 3
      // takes min(3, 2) - 1 = index 1. The empty check comes first because 0 - 1 would wrap
      // around.
      return answers.empty() ? app::OAuthCompleteResult{}
                             : answers[std::min(completions.size(), answers.size()) - 1];
    };
    auth_repo->sign_in = [this] { return app::AuthSession{user("u7", 0)}; };
  }

  // Opens the callback route as the runner hands it over and lets the
  // completion run.
  OAuthCallbackController& arrive(const std::string& route) {
    open(route);
    auto made = std::make_unique<OAuthCallbackController>(locator().get<app::ThemeCustomizer>().notifier(),
                                                          *navigation, "vk", route, hooks);
    // Has to be replaced before settle(), since the completion run there may already end in the
    // dialog.
    made->set_registration_closed_dialog([this] { return count_dialog(&closed_dialogs); });
    // The registry takes ownership; the reference is good only until the controller is removed
    // under this tag.
    controller = &registry.put(std::move(made), OAuthCallbackController::tag_for("vk"));
    settle();
    return *controller;
  }
  static app::OAuthCompleteResult tokens() { return {false, "", "access-9", "refresh-9"}; }
  static app::OAuthCompleteResult needs_legal() { return {true, "pending-1", "", ""}; }

  app::AuthScreenHooks hooks;
  OAuthCallbackController* controller = nullptr;
  // One entry for each call to the server, in order, including calls that failed.
  std::vector<app::OAuthCompletion> completions;
  std::vector<app::OAuthCompleteResult> answers;
  // While set, completions throw an error with this code and the scripted answers are not looked
  // at.
  std::optional<int> complete_fails;
  std::vector<std::string> landings;
  int closed_dialogs = 0;
};

TEST_F(OAuthCallbackTest, CodeAndStateSignInAndLand) {
  answers = {tokens()};
  auto& c = arrive("/auth/oauth/vk?code=%20c1%20&state=s1&device_id=d1");
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].provider, "vk");
  // "%20c1%20" decodes to " c1 " and is then trimmed.
  EXPECT_EQ(completions[0].code, "c1");
  EXPECT_EQ(completions[0].state, "s1");
  EXPECT_EQ(completions[0].device_id, "d1");
  // The address sent has the web base and an "/app" prefix, which the route inside the app lacks.
  EXPECT_EQ(completions[0].redirect_uri, app::UrlService::default_web_base() + "/app/auth/oauth/vk");
  EXPECT_FALSE(completions[0].pending_id);
  // Signing in stores the tokens off the main loop: wait for the landing, however loaded the machine.
  EXPECT_TRUE(test::run_until([&] { return !landings.empty(); }));
  EXPECT_TRUE(app::AuthService::instance().is_logged_in());
  EXPECT_EQ(landings, (std::vector<std::string>{"<none>"}));
  EXPECT_TRUE(c.busy()) << "busy while the landing replaces the screen";
}

// The code and the device matter only for rows that reach the server; the other rows leave them
// out and they stay empty.
struct ArrivalCase {
  const char* name;
  std::string route;
  bool reaches_server;
  std::optional<std::string> code;
  std::optional<std::string> device_id;
};

class Arrivals : public OAuthCallbackTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrivals, TheCallbackParametersDecide) {
  const ArrivalCase& row = GetParam();
  answers = {tokens()};
  auto& c = arrive(row.route);
  // Stops the test on a mismatch, since completions[0] below needs an entry.
  ASSERT_EQ(completions.size(), row.reaches_server ? 1u : 0u);
  if (row.reaches_server) {
    EXPECT_EQ(completions[0].code, row.code);
    EXPECT_EQ(completions[0].device_id, row.device_id);
  } else {
    EXPECT_EQ(c.error_text(), kFailedText);
    EXPECT_FALSE(c.busy());
    EXPECT_TRUE(landings.empty());
  }
}

// A payload alone can supply code and state. A device of two encoded spaces trims to nothing and
// is left out, a provider error stops the completion even beside a valid code and state, and a
// code without a state is not sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arrivals,
    ::testing::Values(
        ArrivalCase{"payload_only",
                    "/auth/oauth/vk?payload=" + app::encode_query_component(R"({"code":"pc","state":"ps"})"),
                    true, std::string("pc"), std::nullopt},
        ArrivalCase{"blank_device_not_sent", "/auth/oauth/vk?code=c&state=s&device_id=%20%20", true,
                    std::string("c"), std::nullopt},
        ArrivalCase{"provider_error_wins", "/auth/oauth/vk?error=access_denied&code=c&state=s", false},
        ArrivalCase{"no_state", "/auth/oauth/vk?code=c", false},
        ArrivalCase{"nothing", "/auth/oauth/vk", false}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

TEST_F(OAuthCallbackTest, APendingRegistrationCompletesAfterTheAcceptance) {
  legal_repo->current = test::complete_legal_set();
  // The first call demands the legal step, the second, sent after the acceptance, gets the tokens.
  answers = {needs_legal(), tokens()};
  auto& c = arrive("/auth/oauth/vk?code=c&state=s");
  EXPECT_TRUE(c.legal_step());
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(c.pending_id(), "pending-1");
  EXPECT_EQ(app::LegalBundleCache::instance().current(), legal_repo->current);
  EXPECT_TRUE(c.shows_legal_box());

  test::run_task(c.submit_legal());
  EXPECT_EQ(completions.size(), 1u) << "nothing is sent before the box is ticked";
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Please accept the documents to continue.");

  c.set_legal_accepted(true);
  test::run_task(c.submit_legal());
  settle();
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(completions[1].pending_id, "pending-1");
  // The pending id stands in for the code and state, which were already spent on the first call.
  EXPECT_FALSE(completions[1].code);
  EXPECT_FALSE(completions[1].state);
  EXPECT_FALSE(completions[1].redirect_uri) << "no state, so no return address";
  ASSERT_TRUE(completions[1].legal);
  EXPECT_EQ(completions[1].legal->items.size(), 4u);
  // The page where the documents were accepted is still reported, although the redirect address is
  // absent.
  EXPECT_EQ(completions[1].legal->page_url, app::UrlService::default_web_base() + "/app/auth/oauth/vk");
  EXPECT_TRUE(test::run_until([&] { return !landings.empty(); }));
  EXPECT_EQ(landings.size(), 1u);
}

TEST_F(OAuthCallbackTest, RegistrationClosedShowsTheDialogThenTheSignIn) {
  // A legal demand while the service publishes nothing and takes nobody.
  legal_repo->current = app::LegalCurrentSet{{}, false};
  answers = {needs_legal()};
  arrive("/auth/oauth/vk?code=c&state=s");
  EXPECT_EQ(closed_dialogs, 1);
  EXPECT_EQ(route(), "/auth/login");
}

// Here the closure arrives as an error code instead of being read from the legal documents, yet it
// ends the same way.
TEST_F(OAuthCallbackTest, RefusalCode21007IsRegistrationClosed) {
  complete_fails = 21007;
  arrive("/auth/oauth/vk?code=c&state=s");
  EXPECT_EQ(closed_dialogs, 1);
  EXPECT_EQ(route(), "/auth/login");
}

TEST_F(OAuthCallbackTest, FailuresShowTheirTextAndTheWayBack) {
  complete_fails = 50000;
  auto& refused = arrive("/auth/oauth/vk?code=c&state=s");
  ASSERT_TRUE(refused.error_text());
  EXPECT_FALSE(refused.error_text()->empty());
  EXPECT_FALSE(refused.busy());
  EXPECT_EQ(closed_dialogs, 0);
  // Frees the tag for the second arrival; the reference "refused" must not be used after this.
  registry.remove<OAuthCallbackController>(OAuthCallbackController::tag_for("vk"));

  // An answer with neither tokens nor a legal demand.
  complete_fails.reset();
  // This is the second recorded call, so the index is min(2, 1) - 1 = 0 and this single answer is
  // used. An access token without a refresh token does not count as a sign-in.
  answers = {app::OAuthCompleteResult{false, "", "only-access", ""}};
  auto& empty = arrive("/auth/oauth/vk?code=c&state=s");
  EXPECT_EQ(empty.error_text(), kFailedText);
  EXPECT_FALSE(app::AuthService::instance().is_logged_in());
  empty.go_to_login();
  settle();
  // The sign-in page is the only entry left, so going back cannot return to the spent callback.
  EXPECT_EQ(navigator->history(), (std::vector<std::string>{"/auth/login"}));
}

}  // namespace
