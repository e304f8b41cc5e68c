// Work: an owner's operation runs in the owner's scope whoever waits for it.
#include "app/core/async/work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/ui_thread.h"
#include "app/core/async/work_keeper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using namespace std::chrono_literals;

// An owner with a busy mark that its operation sets and clears.
class Owner {
 public:
  explicit Owner(test::FakeClock& clock, std::vector<std::string>* errors = nullptr)
      : clock_(clock), scope_([errors](std::exception_ptr e) {
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& ex) {
            if (errors) errors->push_back(ex.what());
          }
        }) {}

  app::Work<int> save(int value) {
    busy = true;
    co_await app::sleep_for(clock_, 10ms);
    busy = false;
    ++saves;
    co_return value * 2;
  }
  app::Work<void> fail() {
    co_await app::sleep_for(clock_, 10ms);
    throw std::runtime_error("refused");
  }
  app::Work<int> at_once() { co_return 7; }

  bool busy = false;
  int saves = 0;
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  test::FakeClock& clock_;
  app::UiScope scope_;
};

// A free operation of an owner runs in the owner's scope as well.
app::Work<int> save_twice(Owner* owner, int value) {
  int first = co_await owner->save(value);
  int second = co_await owner->save(first);
  co_return second;
}

// What a dialog does: awaits the owner's operation in its own scope.
app::Task<void> dialog_waits(app::Work<int> work, int* out) {
  *out = co_await std::move(work);
}

app::Task<void> dialog_waits_task(app::Task<int> task, int* out) {
  *out = co_await std::move(task);
}

TEST(Work, RunsInItsOwnersScopeAndOutlivesTheCallersScope) {
  test::FakeClock clock;
  Owner owner(clock);
  int seen = 0;
  {
    app::UiScope dialog;
    dialog.spawn(dialog_waits(owner.save(21), &seen));
    EXPECT_TRUE(owner.busy);
    EXPECT_EQ(owner.work_scope().active(), 1u);
  }  // the dialog closes mid-save
  clock.advance(10ms);
  EXPECT_FALSE(owner.busy) << "the save ended in the owner's scope";
  EXPECT_EQ(owner.saves, 1);
  EXPECT_EQ(seen, 0) << "the closed dialog heard nothing";
  EXPECT_EQ(owner.work_scope().active(), 0u);
}

TEST(Work, TheWaiterGetsTheResultThroughATaskToo) {
  test::FakeClock clock;
  Owner owner(clock);
  int direct = 0, through_task = 0;
  app::UiScope dialog;
  dialog.spawn(dialog_waits(owner.save(1), &direct));
  dialog.spawn(dialog_waits_task(owner.save(2), &through_task));
  clock.advance(10ms);
  EXPECT_EQ(direct, 2);
  EXPECT_EQ(through_task, 4);
  EXPECT_EQ(dialog.active(), 0u);
}

TEST(Work, DiesWithItsOwnerAndNeverResumesInIt) {
  test::FakeClock clock;
  int seen = 0;
  app::UiScope dialog;
  {
    auto owner = std::make_unique<Owner>(clock);
    dialog.spawn(dialog_waits(owner->save(5), &seen));
  }  // the route goes, and its controller with it
  clock.advance(10ms);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(clock.pending_timers(), 0u) << "the timer went with the operation";
}

TEST(Work, AFreeOperationOfAnOwnerRunsInTheOwnersScope) {
  test::FakeClock clock;
  Owner owner(clock);
  int seen = 0;
  {
    app::UiScope dialog;
    dialog.spawn(dialog_waits(save_twice(&owner, 3), &seen));
  }
  clock.advance(10ms);
  clock.advance(10ms);
  EXPECT_EQ(owner.saves, 2) << "both steps ran though the caller left after the first";
}

app::Task<void> catch_into(app::Work<void> work, std::string* message) {
  try {
    co_await std::move(work);
  } catch (const std::exception& e) {
    *message = e.what();
  }
}

TEST(Work, AnErrorGoesToTheWaiterOrElseToTheOwnersHandler) {
  test::FakeClock clock;
  std::vector<std::string> errors;
  Owner owner(clock, &errors);
  std::string caught;
  app::UiScope dialog;
  dialog.spawn(catch_into(owner.fail(), &caught));
  clock.advance(10ms);
  EXPECT_EQ(caught, "refused");
  EXPECT_TRUE(errors.empty());
  (void)owner.fail();  // nobody waits
  clock.advance(10ms);
  EXPECT_EQ(errors, std::vector<std::string>{"refused"});
}

TEST(Work, FinishedBeforeItIsAwaitedKeepsItsResult) {
  test::FakeClock clock;
  Owner owner(clock);
  app::Work<int> work = owner.at_once();
  EXPECT_TRUE(work.done());
  EXPECT_EQ(owner.work_scope().active(), 0u);
  EXPECT_EQ(test::run_task(std::move(work)), 7);
}

// What the code of an operation sees as its origin after each await.
class Recorder {
 public:
  explicit Recorder(test::FakeClock& clock) : clock_(clock) {}
  app::Work<void> save() {
    seen.push_back(origin());
    auto step = nested();
    co_await std::move(step);
    seen.push_back(origin());
  }
  std::vector<std::string> seen;
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  static std::string origin() {
    const std::string* o = app::WorkOrigin::current();
    return o ? *o : "-";
  }
  app::Task<void> nested() {
    co_await app::sleep_for(clock_, 10ms);
    seen.push_back(origin());
  }
  test::FakeClock& clock_;
  app::UiScope scope_;
};

app::Task<void> view_waits(app::Work<void> work, std::vector<std::string>* seen) {
  co_await std::move(work);
  const std::string* o = app::WorkOrigin::current();
  seen->push_back(o ? "view " + *o : "view -");
}

TEST(Work, ItsCodeRunsForTheScreenThatStartedItWhateverIsShownWhenTheAnswerComes) {
  test::FakeClock clock;
  Recorder owner(clock);
  std::string shown = "/app/stocks";
  app::WorkOrigin::set_source([&shown] { return shown; });
  app::UiScope view;
  view.spawn(view_waits(owner.save(), &owner.seen));
  EXPECT_EQ(app::WorkOrigin::current(), nullptr) << "the origin outlived the operation's first step";
  shown = "/app/units";
  clock.advance(10ms);
  EXPECT_EQ(owner.seen, (std::vector<std::string>{"/app/stocks", "/app/stocks", "/app/stocks", "view -"}));
  EXPECT_EQ(app::WorkOrigin::current(), nullptr);
  app::WorkOrigin::set_source({});
}

// Whether the code of an operation, and of one it starts, runs outlived.
class SessionRecorder {
 public:
  explicit SessionRecorder(test::FakeClock& clock) : clock_(clock) {}
  app::Work<void> save() {
    co_await app::sleep_for(clock_, 10ms);
    seen.push_back(std::string("save ") + (app::WorkOrigin::outlived() ? "outlived" : "live"));
    auto inner = step();
    co_await std::move(inner);
  }
  app::Work<void> step() {
    co_await app::sleep_for(clock_, 10ms);
    seen.push_back(std::string("step ") + (app::WorkOrigin::outlived() ? "outlived" : "live"));
  }
  std::vector<std::string> seen;
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  test::FakeClock& clock_;
  app::UiScope scope_;
};

TEST(Work, AnOperationOfAnEndedSessionRunsOutlivedAndSoDoesOneItStarts) {
  test::FakeClock clock;
  SessionRecorder owner(clock);
  auto before = owner.save();
  app::WorkOrigin::end_session();
  auto after = owner.step();
  clock.advance(10ms);
  clock.advance(10ms);
  ASSERT_TRUE(before.done() && after.done());
  // The one started after the end is live; the one of the session that
  // ended, and the step it started, are outlived.
  std::sort(owner.seen.begin(), owner.seen.end());
  EXPECT_EQ(owner.seen, (std::vector<std::string>{"save outlived", "step live", "step outlived"}));
  EXPECT_FALSE(app::WorkOrigin::outlived()) << "outside any operation nothing is outlived";
}

// An owner whose scope has no handler of its own.
class Unhandled {
 public:
  explicit Unhandled(test::FakeClock& clock) : clock_(clock) {}
  app::Work<void> fail() {
    co_await app::sleep_for(clock_, 10ms);
    throw std::runtime_error("refused");
  }
  app::Work<void> fail_at_once() {
    throw std::runtime_error("refused at once");
    co_return;
  }
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  test::FakeClock& clock_;
  app::UiScope scope_;
};

// An operation started and let go without being awaited may only fail into
// a handler of its owner's scope; with none, the error would reach the
// process-wide default as a notice that names nothing: the test and debug
// builds stop the program, whether it fails after it was let go or before.
// One that was awaited and whose waiter left (a dialog closed) still reaches
// the default as before.
TEST(WorkDeathTest, AFailureNobodyAwaitsIntoAScopeWithoutAHandlerStopsTheProgram) {
  if (!QUENLO_THREAD_CHECKS) GTEST_SKIP() << "the users' build checks nothing";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        test::FakeClock clock;
        Unhandled owner(clock);
        (void)owner.fail();
        clock.advance(10ms);
      },
      "an operation's error reached no handler.*refused");
  EXPECT_DEATH(
      {
        test::FakeClock clock;
        Unhandled owner(clock);
        app::Work<void> dropped = owner.fail_at_once();
      },
      "an operation's error reached no handler.*refused at once");

  std::vector<std::string> defaults;
  app::UiScope::set_default_error_handler([&defaults](std::exception_ptr) { defaults.push_back("default"); });
  test::FakeClock clock;
  Unhandled owner(clock);
  std::string caught;
  {
    app::UiScope dialog;
    dialog.spawn(catch_into(owner.fail(), &caught));
  }  // the dialog closed before the answer
  clock.advance(10ms);
  EXPECT_EQ(caught, "");
  EXPECT_EQ(defaults, std::vector<std::string>{"default"});
  app::UiScope::set_default_error_handler({});
}

// A change whose dialog closed before its answer: its failure reaches the
// owner's handler (or the default) still named by its mark and for the
// screen that asked, so the notice can be told wherever the user is.
class Changing {
 public:
  explicit Changing(test::FakeClock& clock)
      : clock_(clock), scope_([this](std::exception_ptr) {
          const char* change = app::WorkOrigin::current_change();
          const std::string* origin = app::WorkOrigin::current();
          told.push_back(std::string(change ? change : "-") + " for " + (origin ? *origin : "-"));
        }) {}
  app::Work<void> hold() {
    co_await app::changes("change_billing_hold");
    co_await app::sleep_for(clock_, 10ms);
    throw std::runtime_error("refused");
  }
  std::vector<std::string> told;
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  test::FakeClock& clock_;
  app::UiScope scope_;
};

TEST(Work, AChangesFailureNobodyAwaitsAnyMoreIsReportedUnderItsNameAndOrigin) {
  test::FakeClock clock;
  std::string shown = "/app/admin/workspaces";
  app::WorkOrigin::set_source([&shown] { return shown; });
  Changing owner(clock);
  std::string caught;
  {
    app::UiScope dialog;
    dialog.spawn(catch_into(owner.hold(), &caught));
  }  // the dialog closed before the answer
  shown = "/app/admin/users";
  clock.advance(10ms);
  EXPECT_EQ(caught, "");
  EXPECT_EQ(owner.told, std::vector<std::string>{"change_billing_hold for /app/admin/workspaces"});
  EXPECT_EQ(app::WorkOrigin::current_change(), nullptr) << "the change's name outlived it";
  EXPECT_EQ(app::WorkOrigin::current(), nullptr);
  app::WorkOrigin::set_source({});
}

app::Task<void> nothing() {
  co_return;
}

// Coroutines and controllers belong to the UI thread: starting one elsewhere
// stops the program in the test and debug builds.
TEST(UiThreadDeathTest, ATaskStartedOffTheUiThreadStopsTheProgram) {
  if (!QUENLO_THREAD_CHECKS) GTEST_SKIP() << "the users' build checks nothing";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        app::UiScope scope;
        std::thread worker([&scope] { scope.spawn(nothing()); });
        worker.join();
      },
      "a task started off the UI thread");
  app::UiScope scope;
  scope.spawn(nothing());  // on the UI thread: fine
  EXPECT_EQ(scope.active(), 0u);
}

}  // namespace

namespace {

// An owner that says when it goes.
class Watched : public Owner {
 public:
  Watched(test::FakeClock& clock, int* saves_when_gone) : Owner(clock), saves_when_gone_(saves_when_gone) {}
  ~Watched() { *saves_when_gone_ = saves; }

 private:
  int* saves_when_gone_;
};

}  // namespace

// A dialog's controller handed over while its save runs: the save ends in
// it, and it goes on the turn after; with nothing running it goes at once.
TEST(WorkKeeper, KeepsAnOwnerUntilItsLastOperationEnds) {
  test::FakeClock clock;
  app::WorkKeeper keeper(clock);
  int saves_when_gone = -1;
  auto owner = std::make_unique<Watched>(clock, &saves_when_gone);
  {
    app::Work<int> dropped = owner->save(2);  // the dialog that waited is gone
  }
  keeper.keep(std::move(owner));
  EXPECT_EQ(saves_when_gone, -1) << "deleted with its save still running";
  EXPECT_EQ(keeper.kept(), 1u);
  clock.advance(10ms);
  clock.advance(0ms);
  EXPECT_EQ(saves_when_gone, 1) << "the save was cut short, or the owner kept after it";
  EXPECT_EQ(keeper.kept(), 0u);

  int idle_saves = -1;
  keeper.keep(std::make_unique<Watched>(clock, &idle_saves));
  EXPECT_EQ(idle_saves, 0) << "kept with nothing running";
  EXPECT_EQ(keeper.kept(), 0u);
}

// The application's end: what is kept goes at once, its save cut short, and
// an owner handed over afterwards is not kept.
TEST(WorkKeeper, AtItsEndLetsGoOfEverythingAndKeepsNothingMore) {
  test::FakeClock clock;
  app::WorkKeeper keeper(clock);
  int saves_when_gone = -1;
  auto owner = std::make_unique<Watched>(clock, &saves_when_gone);
  { app::Work<int> dropped = owner->save(2); }
  keeper.keep(std::move(owner));
  ASSERT_EQ(keeper.kept(), 1u);
  keeper.end();
  EXPECT_EQ(saves_when_gone, 0) << "not deleted at the end";
  EXPECT_EQ(keeper.kept(), 0u);
  int late_saves = -1;
  auto late = std::make_unique<Watched>(clock, &late_saves);
  { app::Work<int> dropped = late->save(2); }
  keeper.keep(std::move(late));
  EXPECT_EQ(late_saves, 0) << "kept after the end";
  EXPECT_EQ(keeper.kept(), 0u);
  clock.advance(10ms);
}
