// The consents dialog's state: which consents become cards, when a
// document can be opened, the cookie toggle for the own account and what a
// closed dialog keeps.
#include <gtest/gtest.h>

#include "app/controller/legal/legal_consents_controller.h"
#include "app/core/async/sleep.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

using namespace std::chrono_literals;
using app::UserLegalConsent;

// Exercises the controller behind the consents dialog with an environment whose callbacks lead
// back into the fixture. Loading and the cookie toggle go through real use cases to a scripted
// repository, while downloads, banner refreshes and errors are only recorded. A test scripts the
// consents, loads, acts, and then reads the controller's state and those records. The flag given
// to the controller says whether the account is the user's own.
UserLegalConsent consent(std::string kind, std::string action, std::optional<std::string> document_id,
                         int hour, std::string consent_id = "") {
  UserLegalConsent c;
  c.kind = std::move(kind);
  c.action = std::move(action);
  c.document_id = std::move(document_id);
  if (!consent_id.empty()) c.consent_id = std::move(consent_id);
  c.created_at = app::DateTime::in_utc(hour * 3'600'000'000LL);
  return c;
}

class LegalConsents : public ::testing::Test {
 protected:
  app::LegalConsentsEnvironment env() {
    app::LegalConsentsEnvironment e;
    e.load = [this] { return use_cases.list_my_consents(); };
    e.record_cookie = [this](std::string id, bool granted) {
      return use_cases.record_cookie_consent(std::move(id), granted);
    };
    e.download_archive = [this](std::string id) { return hold_download(std::move(id)); };
    e.refresh_banner = [this] { return count_refresh(); };
    e.show_error = [this](std::exception_ptr) { ++errors; };
    e.new_id = [] { return std::string("fresh-id"); };
    return e;
  }
  // The id is recorded before the wait, so a second download would be noticed even while the first
  // is unfinished.
  app::Task<void> hold_download(std::string id) {
    downloads.push_back(std::move(id));
    co_await app::sleep_for(clock, 1s);
  }
  app::Task<void> count_refresh() {
    ++refreshes;
    // Makes this function a coroutine although it has nothing to wait for.
    co_return;
  }

  test::ScriptedLegalRepository repo;
  app::LegalUseCases use_cases{repo};
  test::FakeClock clock;
  std::vector<std::string> downloads;
  int refreshes = 0;
  int errors = 0;
};

TEST_F(LegalConsents, CardsAreGrantedEventsOfRegistrationKinds) {
  repo.consents = {consent("offer", "granted", "d1", 1), consent("offer", "withdrawn", "d1", 2),
                   consent("terms", "granted", "d2", 3), consent("cookie", "granted", "", 4, "c1"),
                   consent("privacy", "granted", std::nullopt, 5)};
  app::LegalConsentsController own(env(), true);
  EXPECT_TRUE(own.loading());
  test::run_task(own.load());
  EXPECT_FALSE(own.loading());
  // Terms and cookie are not shown as cards. The later withdrawal of d1 is no card either, but it
  // does not remove the grant it follows. The newest comes first: privacy from hour 5, then offer
  // from hour 1.
  ASSERT_EQ(own.accepted().size(), 2u);
  EXPECT_EQ(own.accepted()[0].kind, "privacy");
  EXPECT_EQ(own.accepted()[1].kind, "offer");
  // No document id: cannot be opened.
  EXPECT_FALSE(own.can_open(own.accepted()[0]));
  EXPECT_TRUE(own.can_open(own.accepted()[1]));

  repo.consents = {consent("offer", "withdrawn", "d1", 2)};
  test::run_task(own.load());
  EXPECT_TRUE(own.accepted().empty());
}

TEST_F(LegalConsents, ATappedCardPreviewsItsDocumentFile) {
  auto e = env();
  std::vector<std::string> loaded;
  e.load_document = [&loaded](std::string id) -> app::Task<std::vector<std::uint8_t>> {
    loaded.push_back(id);
    // The bytes are a parameter and not a capture, because a coroutine keeps its parameters in its
    // own frame. A capture would be gone with the temporary lambda before the task runs.
    return [](std::vector<std::uint8_t> b) -> app::Task<std::vector<std::uint8_t>> { co_return b; }({'%'});
  };
  app::LegalConsentsController own(e, true);
  const auto offer = consent("offer", "granted", " d1 ", 1);
  auto preview = own.preview_of(offer);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->file_name, app::legal_kind_label("offer") + ".pdf");
  EXPECT_EQ(test::run_task(preview->load()), std::vector<std::uint8_t>{'%'});
  // The blanks around " d1 " are removed before the document is requested.
  EXPECT_EQ(loaded, std::vector<std::string>{"d1"});
  // No preview without a document id, nor for a cookie consent that has one.
  EXPECT_FALSE(own.preview_of(consent("offer", "granted", std::nullopt, 1)));
  EXPECT_FALSE(own.preview_of(consent("cookie", "granted", "d2", 1)));
}

TEST_F(LegalConsents, OneDownloadAtATimeDisablesEveryDocument) {
  repo.consents = {consent("offer", "granted", " d1 ", 1), consent("pdn", "granted", "d2", 2)};
  app::LegalConsentsController own(env(), true);
  test::run_task(own.load());
  app::UiScope scope;
  // The second card is d1, since d2 was granted later and is listed first.
  scope.spawn(own.download(own.accepted()[1]));
  EXPECT_EQ(own.downloading_id(), "d1");
  // One running download blocks every card, not just its own.
  for (const auto& c : own.accepted()) EXPECT_FALSE(own.can_open(c));
  // Pressed while the first is still waiting, so it must leave no trace in the list of downloads.
  scope.spawn(own.download(own.accepted()[0]));
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return !own.downloading_id(); }));
  EXPECT_EQ(downloads, std::vector<std::string>{"d1"});
  for (const auto& c : own.accepted()) EXPECT_TRUE(own.can_open(c));
}

TEST_F(LegalConsents, CookieToggleGrantsUnderANewIdThenWithdrawsUnderIt) {
  app::LegalConsentsController own(env(), true);
  test::run_task(own.load());
  EXPECT_FALSE(own.cookie_granted());
  test::run_task(own.toggle_cookie_consent());
  // The scripted server lists the new event without a time: no period yet.
  repo.consents = {consent("cookie", "granted", std::nullopt, 10, "fresh-id")};
  // The controller learns the granted id from this reload, and the next toggle withdraws under the
  // same one.
  test::run_task(own.load(true));
  EXPECT_TRUE(own.cookie_granted());
  test::run_task(own.toggle_cookie_consent());
  EXPECT_EQ(repo.cookie_records,
            (std::vector<std::pair<std::string, bool>>{{"fresh-id", true}, {"fresh-id", false}}));
  // The banner is refreshed after the grant and again after the withdrawal, as both change whether
  // it should show.
  EXPECT_EQ(refreshes, 2);
  EXPECT_FALSE(own.saving());
}

TEST_F(LegalConsents, PeriodsNewestFirstAndNoToggleForAnotherUser) {
  repo.consents = {consent("cookie", "granted", std::nullopt, 1, "c"),
                   consent("cookie", "withdrawn", std::nullopt, 2, "c"),
                   consent("cookie", "granted", std::nullopt, 3, "c")};
  app::LegalConsentsController other(env(), false);
  test::run_task(other.load());
  const auto periods = other.cookie_periods();
  // The grant at hour 1 and the withdrawal at hour 2 form a closed period. The grant at hour 3
  // opens another, which is listed first and has no end.
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_FALSE(periods[0].withdrawn_at);
  EXPECT_TRUE(periods[1].withdrawn_at);
  EXPECT_TRUE(other.cookie_granted());
  test::run_task(other.toggle_cookie_consent());
  // The state can be read for another user, but the toggle sends nothing.
  EXPECT_TRUE(repo.cookie_records.empty());
}

TEST_F(LegalConsents, FailuresAndAClosedDialog) {
  repo.fail_consents = true;
  app::LegalConsentsController own(env(), true);
  test::run_task(own.load());
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(own.loading());
  // A failed load still ends the loading state, so the dialog is left empty instead of waiting.
  EXPECT_TRUE(own.consents().empty());

  repo.fail_consents = false;
  repo.fail_cookie = true;
  test::run_task(own.toggle_cookie_consent());
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(own.saving());

  // Closed while loading: the result is dropped.
  repo.consents = {consent("offer", "granted", "d1", 1)};
  int updates = 0;
  // Connected after the earlier calls, so it counts only updates sent once the dialog is closed.
  own.signal_update().connect([&](const std::vector<std::string>&) { ++updates; });
  own.detach();
  test::run_task(own.load(true));
  EXPECT_TRUE(own.accepted().empty());
  EXPECT_EQ(updates, 0);
}

TEST(LegalConsentSubtitle, KindLabelAndTrimmedVersion) {
  UserLegalConsent c;
  c.kind = "annex";
  c.policy_version = "  2.1 ";
  // A kind without a label of its own appears as it is. The version is trimmed, and a blank one
  // also drops the separator.
  EXPECT_EQ(app::legal_consent_subtitle(c), "annex · 2.1");
  c.policy_version = "  ";
  EXPECT_EQ(app::legal_consent_subtitle(c), "annex");
}

}  // namespace
