// The legal gate's runs against a scripted legal repository and a scripted
// dialog: when the dialog shows, with which documents and in which form,
// what is sent, and how concurrent entries share one run.
#include <gtest/gtest.h>

#include <deque>

#include "app/core/async/sleep.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/legal/legal_gate_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

using namespace std::chrono_literals;
using app::LegalCurrentSet;
using app::LegalDocument;

// close and no_place both end a showing without an acceptance, but only close reports that the
// dialog was on screen.
enum class Answer { accept, close, no_place };

// One record per call of present, so the size of the list is the number of showings and the order
// is the order they were asked for.
struct Shown {
  std::vector<std::string> ids;
  bool mandatory;
};

LegalDocument doc(std::string id, std::string kind) {
  LegalDocument d;
  d.id = std::move(id);
  d.kind = std::move(kind);
  return d;
}

// The kind stays "offer" whatever the id, so document_id is what tells one grant from another.
app::UserLegalConsent granted(std::string id) {
  app::UserLegalConsent c;
  c.kind = "offer";
  c.action = "granted";
  c.document_id = std::move(id);
  return c;
}

// The lambdas in env() capture this, so a rig has to stay at one address for as long as its gate
// lives; do not copy or move it. It starts with two current documents, "o" and "p", neither of
// them accepted, and a signed-in user on a route outside the sign-in screens.
struct GateRig {
  GateRig() { repo.current = LegalCurrentSet{{doc("o", "offer"), doc("p", "privacy")}, true}; }

  app::LegalGateEnvironment env() {
    app::LegalGateEnvironment e;
    e.use_cases = [this]() -> app::LegalUseCases& { return use_cases; };
    e.clock = &clock;
    e.signed_in = [this] { return signed_in; };
    e.current_route = [this] { return std::optional<std::string>(route); };
    e.present = [this](LegalCurrentSet set, bool mandatory) { return present(std::move(set), mandatory); };
    e.remember_current = [this](const LegalCurrentSet& set) { cached = set; };
    e.mark_legal_inbox_read = [this] { ++marks; };
    return e;
  }

  // Records the showing before any wait, so a test can wait for shown to grow while the dialog is
  // still open. The answer is taken from the queue only after the wait, and an empty queue counts
  // as no_place, which keeps a gate that asks too often from looping forever.
  app::Task<app::LegalDialogResult> present(LegalCurrentSet set, bool mandatory) {
    Shown s{{}, mandatory};
    for (const auto& d : set.documents) s.ids.push_back(d.id);
    shown.push_back(s);
    // Parks on the fake clock, so the dialog stays open until the test advances it by a second.
    if (hold) co_await app::sleep_for(clock, 1s);
    const Answer answer = answers.empty() ? Answer::no_place : answers.front();
    if (!answers.empty()) answers.pop_front();
    // The sign-out happens before the result is returned, so the gate already finds the user
    // signed out when it looks again.
    if (sign_out_on_close && answer == Answer::close) signed_in = false;
    if (answer == Answer::no_place) co_return app::LegalDialogResult{};
    if (answer == Answer::close) co_return app::LegalDialogResult{true, std::nullopt};
    co_return app::LegalDialogResult{true, app::legal_dialog_acceptance(set.documents, "file:///")};
  }

  // Replaces the whole queue with one entry, and since the repository keeps its last status, each
  // later read answers "hard" too.
  void hard() { repo.statuses = {app::LegalUserStatus{"hard", false}}; }

  test::ScriptedLegalRepository repo;
  app::LegalUseCases use_cases{repo};
  test::FakeClock clock;
  bool signed_in = true;
  bool hold = false;
  bool sign_out_on_close = false;
  std::string route = "/app/home";
  std::deque<Answer> answers;
  std::vector<Shown> shown;
  int marks = 0;
  std::optional<LegalCurrentSet> cached;
  // Has to stay the last member: env() hands out references to the members above, which must be
  // built before the gate and outlive it.
  app::LegalGateService gate{env()};
};

class LegalGate : public ::testing::Test, public GateRig {};

TEST_F(LegalGate, UnforcedRunShowsOnlyForAHardStatusAndOnlyTheUnacceptedDocuments) {
  repo.statuses = {app::LegalUserStatus{"soft", false}};
  test::run_task(gate.run());
  EXPECT_TRUE(shown.empty());
  // The current set is handed on for remembering even when the run ends without a dialog.
  EXPECT_EQ(cached, repo.current);

  hard();
  // With "o" granted, only "p" is left of the two current documents, so the dialog and the
  // acceptance sent each hold one item.
  repo.consents = {granted("o")};
  answers = {Answer::accept};
  test::run_task(gate.run());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].ids, std::vector<std::string>{"p"});
  EXPECT_TRUE(shown[0].mandatory);
  ASSERT_EQ(repo.accepted.size(), 1u);
  EXPECT_EQ(repo.accepted[0].items.size(), 1u);
  // Counts over both runs: the soft run marked nothing, the accepted one marked once.
  EXPECT_EQ(marks, 1);
  EXPECT_FALSE(gate.running());
}

TEST_F(LegalGate, RequiredCodeShowsAllDocumentsAgainUntilAccepted) {
  repo.consents = {granted("o"), granted("p")};
  // The close uses up the first showing, the first accept throws and brings this counter to 0, and
  // the second accept goes through. That is why two accept answers leave one recorded acceptance.
  repo.fail_accepts = 1;
  answers = {Answer::close, Answer::accept, Answer::accept};
  test::run_task(gate.handle_required(70000));
  // Closed, then a failed acceptance, then accepted: three showings, each
  // with the set read anew.
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.ids, (std::vector<std::string>{"o", "p"}));
    EXPECT_TRUE(s.mandatory);
  }
  EXPECT_EQ(repo.current_reads, 3);
  EXPECT_EQ(repo.accepted.size(), 1u);
  EXPECT_EQ(marks, 1);

  // Any other code runs without force.
  shown.clear();
  // The scripted status is still the default "ok", so without force there is nothing to show.
  test::run_task(gate.handle_required(20000));
  EXPECT_TRUE(shown.empty());
}

// Each case uses a code that forces the dialog, so a run that shows nothing was stopped by the
// arranged condition and not by a mild status.
TEST_F(LegalGate, StopsWithoutADialog) {
  struct Case {
    const char* name;
    std::function<void(GateRig&)> arrange;
    std::size_t showings;
  };
  const Case cases[] = {
      {"service administrator",
       [](GateRig& t) {
         t.repo.statuses = {app::LegalUserStatus{"hard", true}};
       },
       0},
      {"no documents", [](GateRig& t) { t.repo.current.documents.clear(); }, 0},
      {"current set unreadable", [](GateRig& t) { t.repo.fail_current = true; }, 0},
      {"status unreadable", [](GateRig& t) { t.repo.fail_status = true; }, 0},
      {"signed out", [](GateRig& t) { t.signed_in = false; }, 0},
      {"no place for the dialog", [](GateRig& t) { t.answers = {Answer::no_place}; }, 1},
      {"signed out while it was shown",
       [](GateRig& t) {
         t.sign_out_on_close = true;
         // The second close is there on purpose: a repeated dialog would find an answer and be
         // counted, so a single showing proves that the sign-out ended the loop.
         t.answers = {Answer::close, Answer::close};
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case, since the fixture's own would carry scripted values over from one
    // case to the next.
    auto t = std::make_unique<GateRig>();
    c.arrange(*t);
    test::run_task(t->gate.handle_required(70001));
    EXPECT_EQ(t->shown.size(), c.showings);
    EXPECT_TRUE(t->repo.accepted.empty());
  }
}

TEST_F(LegalGate, UnreadableConsentsCountEveryDocumentUnaccepted) {
  hard();
  repo.consents = {granted("o")};
  // The grant for "o" is scripted but cannot be read, so it must not shorten the list.
  repo.fail_consents = true;
  answers = {Answer::accept};
  test::run_task(gate.run());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].ids, (std::vector<std::string>{"o", "p"}));
}

// The route never leaves the sign-in screen here, so the dialog can appear only because the wait
// has run out.
TEST_F(LegalGate, WaitsAtMostTwentyFourStepsForTheSignInScreensToGo) {
  route = "/auth/login";
  answers = {Answer::accept};
  app::UiScope scope;
  scope.spawn(gate.handle_required(70000));
  // Stops one step short of the limit, to check the last moment at which nothing may be shown yet.
  for (int i = 0; i < app::LegalGateService::kRouteWaitSteps - 1; ++i) clock.advance(150ms);
  // Lets the main loop run before the check; otherwise a dialog opened too early might still be
  // pending and go unnoticed.
  test::pump_for(20ms);
  EXPECT_TRUE(shown.empty());
  clock.advance(150ms);
  EXPECT_TRUE(test::run_until([&] { return !gate.running(); }));
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LegalGate, ConcurrentRequiredCodesShareOneDialog) {
  hold = true;
  answers = {Answer::accept};
  app::UiScope scope;
  int finished = 0;
  // A static function taking its arguments by value keeps the task and the pointer in the
  // coroutine frame. A capturing lambda would lose its captures if the lambda object went away
  // before the coroutine ended.
  struct Wait {
    static app::Task<void> go(app::Task<void> t, int* done) {
      co_await std::move(t);
      ++*done;
    }
  };
  scope.spawn(Wait::go(gate.handle_required(70001), &finished));
  scope.spawn(Wait::go(gate.handle_required(70001), &finished));
  EXPECT_TRUE(test::run_until([&] { return shown.size() == 1; }));
  // Only after the dialog is up: its one-second sleep starts inside present, so an earlier advance
  // would not end it.
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return finished == 2; }));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(repo.accepted.size(), 1u);
}

TEST_F(LegalGate, InboxEntry) {
  // Status "ok" and nothing upcoming: no dialog, the legal items are read.
  test::run_task(gate.show_from_inbox());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(marks, 1);

  // Status "ok" with one unaccepted upcoming document: a dismissible
  // dialog with it; dismissing leaves the items unread.
  marks = 0;
  // Leaves "u2" as the only open upcoming document. The current "o" and "p" are unaccepted as
  // well, but with status "ok" they stay out of the dialog.
  repo.consents = {granted("u1")};
  repo.upcoming = {doc("u1", "offer"), doc("u2", "privacy")};
  answers = {Answer::close};
  test::run_task(gate.show_from_inbox());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].ids, std::vector<std::string>{"u2"});
  EXPECT_FALSE(shown[0].mandatory);
  EXPECT_EQ(marks, 0);
}

TEST_F(LegalGate, InboxEntryForAnAdministratorIsDismissibleOnce) {
  repo.statuses = {app::LegalUserStatus{"hard", true}};
  // Two closes are queued so that a second showing would have an answer; seeing one shows that
  // closing was enough.
  answers = {Answer::close, Answer::close};
  test::run_task(gate.show_from_inbox());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].mandatory);

  // A normal user gets it again, mandatory, until accepted.
  shown.clear();
  hard();
  answers = {Answer::close, Answer::accept};
  test::run_task(gate.show_from_inbox());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].mandatory);
  EXPECT_EQ(repo.accepted.size(), 1u);
}

// Accepting changes neither the scripted status nor the consents, so the second run still finds a
// hard status and open documents, and has a reason to show its dialog.
TEST_F(LegalGate, InboxEntryRunsAfterTheRunInFlight) {
  hard();
  hold = true;
  answers = {Answer::accept, Answer::accept};
  app::UiScope scope;
  scope.spawn(gate.run());
  EXPECT_TRUE(test::run_until([&] { return shown.size() == 1; }));
  bool inbox_done = false;
  struct Wait {
    static app::Task<void> go(app::Task<void> t, bool* done) {
      co_await std::move(t);
      *done = true;
    }
  };
  scope.spawn(Wait::go(gate.show_from_inbox(), &inbox_done));
  clock.advance(1s);
  // The inbox run starts after the first ended and shows its own dialog.
  EXPECT_TRUE(test::run_until([&] { return shown.size() == 2; }));
  // The hold applies to each showing, so the second dialog needs its own second on the clock.
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return inbox_done; }));
  EXPECT_EQ(repo.accepted.size(), 2u);
}

}  // namespace
