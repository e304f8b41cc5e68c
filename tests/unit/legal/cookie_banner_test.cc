// The cookie-consent banner's decisions against a scripted repository:
// when it shows, which consent id an acceptance uses, and what a failure
// or a second press does.
#include <gtest/gtest.h>

#include "app/controller/legal/cookie_consent_banner_controller.h"
#include "app/core/async/sleep.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

using namespace std::chrono_literals;

// Runs the banner controller's coroutines to their end, or spawns them in a scope when a request
// has to be seen half way. The environment's callbacks lead back to the fixture: use cases over
// the scripted repository, a signed-in flag, and counters for errors and made ids. Tests script
// the repository, reload, accept, and then read the controller and the recorded calls. The reload
// has to come first, since it makes the banner visible and accepting a hidden banner does nothing.
app::UserLegalConsent cookie(std::string action, int hour, std::string id) {
  app::UserLegalConsent c;
  c.kind = "cookie";
  c.action = std::move(action);
  if (!id.empty()) c.consent_id = std::move(id);
  c.created_at = app::DateTime::in_utc(hour * 3'600'000'000LL);
  return c;
}

class CookieBanner : public ::testing::Test {
 protected:
  // The callbacks capture the fixture and read it when called, so a test can change signed_in
  // after the controller was built.
  app::CookieBannerEnvironment env() {
    app::CookieBannerEnvironment e;
    e.use_cases = [this]() -> app::LegalUseCases& { return use_cases; };
    e.signed_in = [this] { return signed_in; };
    e.show_error = [this](std::exception_ptr) { ++errors; };
    e.new_id = [this] { return "new-" + std::to_string(++ids_made); };
    return e;
  }
  // Keeps a cookie request unfinished until the test moves the fake clock by one second.
  app::Task<void> hold_cookie() { co_await app::sleep_for(clock, 1s); }

  test::ScriptedLegalRepository repo;
  app::LegalUseCases use_cases{repo};
  test::FakeClock clock;
  bool signed_in = true;
  int errors = 0;
  int ids_made = 0;
  int updates = 0;
  // Declared after the repository, use cases and counters its callbacks reach, so it is built
  // after them and destroyed before them.
  app::CookieConsentBannerController banner{env()};
  sigc::connection counting = banner.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (app::Controller::targets(ids, app::CookieConsentBannerController::kRegion)) ++updates;
  });
};

TEST_F(CookieBanner, ShowsWhileNoCookieConsentIsInForce) {
  struct Case {
    const char* name;
    std::vector<app::UserLegalConsent> consents;
    bool visible;
    std::string id;
  };
  const Case cases[] = {
      {"none", {}, true, ""},
      {"granted", {cookie("granted", 1, " c1 ")}, false, "c1"},
      {"latest is a withdrawal", {cookie("granted", 1, ""), cookie("withdrawn", 2, "c2")}, true, "c2"},
  };
  for (const auto& c : cases) {
    repo.consents = c.consents;
    test::run_task(banner.reload());
    EXPECT_EQ(banner.visible(), c.visible) << c.name;
    EXPECT_EQ(banner.consent_id(), c.id) << c.name;
  }
  // Each reload announces the banner's region once, also when it stays visible.
  EXPECT_EQ(updates, 3);
}

TEST_F(CookieBanner, AcceptReusesTheKnownIdOrMakesOne) {
  repo.consents = {cookie("withdrawn", 2, "c2")};
  test::run_task(banner.reload());
  test::run_task(banner.accept());
  EXPECT_FALSE(banner.visible());
  ASSERT_EQ(repo.cookie_records.size(), 1u);
  EXPECT_EQ(repo.cookie_records[0], (std::pair<std::string, bool>{"c2", true}));

  // Without any cookie consent: a new id, which later reloads find.
  repo.consents.clear();
  repo.cookie_records.clear();
  test::run_task(banner.reload());
  ASSERT_TRUE(banner.visible());
  EXPECT_EQ(banner.consent_id(), "");
  test::run_task(banner.accept());
  ASSERT_EQ(repo.cookie_records.size(), 1u);
  // The counter starts at one here, which proves that the acceptance under c2 made no id.
  EXPECT_EQ(repo.cookie_records[0].first, "new-1");
  test::run_task(banner.reload());
  EXPECT_FALSE(banner.visible());
  EXPECT_EQ(banner.consent_id(), "new-1");
  // Hidden: a press does nothing.
  test::run_task(banner.accept());
  EXPECT_EQ(repo.cookie_records.size(), 1u);
}

TEST_F(CookieBanner, FailuresLeaveTheBannerAsItWas) {
  repo.fail_consents = true;
  test::run_task(banner.reload());
  // A failed read is silent and keeps the banner hidden. A failed acceptance is reported, and
  // saving is cleared so the user can press again.
  EXPECT_FALSE(banner.visible());
  EXPECT_EQ(errors, 0);

  repo.fail_consents = false;
  test::run_task(banner.reload());
  repo.fail_cookie = true;
  test::run_task(banner.accept());
  EXPECT_TRUE(banner.visible());
  EXPECT_FALSE(banner.saving());
  EXPECT_EQ(errors, 1);
}

TEST_F(CookieBanner, SecondPressWhileSendingDoesNothing) {
  test::run_task(banner.reload());
  repo.cookie_wait = [this] { return hold_cookie(); };
  app::UiScope scope;
  // The spawned coroutine runs as far as its wait at once, so saving is already true on the next
  // line. The second press must come before the clock moves.
  scope.spawn(banner.accept());
  EXPECT_TRUE(banner.saving());
  scope.spawn(banner.accept());
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return !banner.saving(); }));
  EXPECT_EQ(repo.cookie_records.size(), 1u);
  // The second press stops before it even asks for an id.
  EXPECT_EQ(ids_made, 1);
}

TEST_F(CookieBanner, SignedOutHidesWithoutAServerCall) {
  test::run_task(banner.reload());
  ASSERT_TRUE(banner.visible());
  signed_in = false;
  const int reads = repo.consent_reads;
  test::run_task(banner.reload());
  EXPECT_FALSE(banner.visible());
  EXPECT_EQ(repo.consent_reads, reads);
}

}  // namespace
