/*
 * Exercises coroutine tasks, the scopes that own them, GIO reads and shared runs by driving them
 * step by step. Most tests spawn a void task into a scope, move a fake clock or pump the main
 * loop, and then look at locals that the coroutine wrote through pointers. Those locals, and the
 * clock, have to outlive every frame that may still touch them. Cancellation is shown by two
 * counters: one goes up only if a coroutine is resumed, the other when its frame is destroyed.
 */
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/gio_async.h"
#include "app/core/async/in_flight.h"
#include "app/core/async/sleep.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

app::Task<int> leaf(test::FakeClock& clock, int v) {
  co_await app::sleep_for(clock, std::chrono::milliseconds(10));
  co_return v;
}

app::Task<int> middle(test::FakeClock& clock) {
  int a = co_await leaf(clock, 20);
  int b = co_await leaf(clock, 22);
  co_return a + b;
}

app::Task<std::string> failing(test::FakeClock& clock) {
  co_await app::sleep_for(clock, std::chrono::milliseconds(5));
  throw std::runtime_error("boom");
}

app::Task<std::string> rethrowing(test::FakeClock& clock) {
  std::string s = co_await failing(clock);
  // Not reached: the await above rethrows what failing() threw, so the exception passes through
  // this frame on its way to the awaiter.
  co_return s + "never";
}

// The task is taken by value, so this frame owns it for as long as it waits; out is a bare pointer
// and must outlive the frame.
app::Task<void> store(app::Task<int> t, int* out) {
  *out = co_await std::move(t);
}

app::Task<void> catch_into(app::Task<std::string> t, std::string* message) {
  try {
    co_await std::move(t);
  } catch (const std::exception& e) {
    *message = e.what();
  }
}

TEST(Task, ResultTravelsThroughNestedAwaits) {
  test::FakeClock clock;
  app::UiScope scope;
  int result = 0;
  scope.spawn(store(middle(clock), &result));
  EXPECT_EQ(result, 0);
  // The two leaves run one after the other, so each needs its own advance: the first timer fires
  // at 10 ms, and only then does the second leaf start its sleep, which ends at 20 ms. The sum 20
  // + 22 = 42 therefore cannot be there after this first step.
  clock.advance(std::chrono::milliseconds(10));
  EXPECT_EQ(result, 0);
  clock.advance(std::chrono::milliseconds(10));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(scope.active(), 0u);
}

TEST(Task, ExceptionTravelsThroughNestedAwaits) {
  test::FakeClock clock;
  app::UiScope scope;
  std::string message;
  scope.spawn(catch_into(rethrowing(clock), &message));
  clock.advance(std::chrono::milliseconds(5));
  EXPECT_EQ(message, "boom");
}

TEST(Task, UncaughtErrorReachesTheScopeHandler) {
  test::FakeClock clock;
  std::vector<std::string> errors;
  // The handler gets only an exception_ptr, so it has to rethrow it to read the message.
  app::UiScope scope([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      errors.push_back(ex.what());
    }
  });
  struct Local {
    // Nothing here catches, so the error from failing() leaves the outermost task and goes to the
    // scope's handler.
    static app::Task<void> run(test::FakeClock& c) { co_await failing(c); }
  };
  scope.spawn(Local::run(clock));
  clock.advance(std::chrono::milliseconds(5));
  EXPECT_EQ(errors, std::vector<std::string>{"boom"});
}

// Counts the end of a coroutine frame: as a local of the coroutine it is destroyed when the body
// finishes and also when a suspended frame is destroyed.
struct Probe {
  int* destroyed;
  ~Probe() { ++*destroyed; }
};

app::Task<void> wait_forever(test::FakeClock& clock, int* resumed, int* destroyed) {
  Probe probe{destroyed};
  co_await app::sleep_for(clock, std::chrono::hours(1));
  ++*resumed;
}

TEST(UiScope, DestroyingTheScopeResumesNothingAndFreesTheFrames) {
  test::FakeClock clock;
  int resumed = 0;
  int destroyed = 0;
  {
    app::UiScope scope;
    scope.spawn(wait_forever(clock, &resumed, &destroyed));
    scope.spawn(wait_forever(clock, &resumed, &destroyed));
    // Both coroutines already ran up to their sleep inside spawn, so two timers are waiting before
    // the scope goes.
    EXPECT_EQ(clock.pending_timers(), 2u);
  }
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(clock.pending_timers(), 0u);  // the timers were cancelled with their frames
  // Two hours is past the one-hour sleep, so a timer left behind would fire here and raise
  // resumed.
  clock.advance(std::chrono::hours(2));
  EXPECT_EQ(resumed, 0);
}

TEST(UiScope, RealTimerIsCancelledWithTheScope) {
  int resumed = 0;
  int destroyed = 0;
  struct Local {
    static app::Task<void> run(int* r, int* d) {
      Probe probe{d};
      co_await app::sleep_for(std::chrono::milliseconds(20));
      ++*r;
    }
  };
  {
    app::UiScope scope;
    scope.spawn(Local::run(&resumed, &destroyed));
  }
  // Pumps well past the 20 ms sleep, so a timer that survived its scope would have had time to
  // resume the coroutine.
  test::pump_for(std::chrono::milliseconds(60));
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(destroyed, 1);
}

// A pending GIO operation: the frame is destroyed while the read waits.
TEST(UiScope, PendingGioOperationIsCancelledWithTheScope) {
  GInputStream* never = nullptr;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Nothing is written to the pipe and its write end stays open until the end of the test, so the
  // read gets neither data nor end of file. TRUE hands fds[0] to the stream, which is why only
  // fds[1] is closed by hand.
  never = g_unix_input_stream_new(fds[0], TRUE);
  int resumed = 0;
  struct Local {
    static app::Task<void> run(GInputStream* in, int* r) {
      // Static, because the read may still refer to the buffer after the coroutine frame has been
      // destroyed; a local array would be gone with the frame.
      static char buffer[16];
      auto start = [in](GCancellable* c, GAsyncReadyCallback cb, gpointer ud) {
        g_input_stream_read_async(in, buffer, sizeof buffer, G_PRIORITY_DEFAULT, c, cb, ud);
      };
      auto read = app::gio_async(start);
      app::GioResult res = co_await std::move(read);
      ++*r;
    }
  };
  {
    app::UiScope scope;
    scope.spawn(Local::run(never, &resumed));
    // Gives the loop time to get the read under way, so that the scope is destroyed with an
    // operation really pending.
    test::pump_for(std::chrono::milliseconds(20));
  }
  // The cancelled callback arrives later and must only clean up.
  test::pump_for(std::chrono::milliseconds(50));
  EXPECT_EQ(resumed, 0);
  g_object_unref(never);
  close(fds[1]);
}

TEST(GioAsync, DeliversTheResult) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "hello", 5), 5);
  GInputStream* in = g_unix_input_stream_new(fds[0], TRUE);
  struct Local {
    static app::Task<std::string> run(GInputStream* s) {
      static char buffer[16];
      auto start = [s](GCancellable* c, GAsyncReadyCallback cb, gpointer ud) {
        g_input_stream_read_async(s, buffer, sizeof buffer, G_PRIORITY_DEFAULT, c, cb, ud);
      };
      auto read = app::gio_async(start);
      app::GioResult res = co_await std::move(read);
      gssize n = g_input_stream_read_finish(s, res.get(), nullptr);
      // The bytes carry no terminator, so the length comes from the read: 5 gives "hello", while 0
      // (end of file) or -1 (error) gives an empty string.
      co_return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
  };
  EXPECT_EQ(test::run_task(Local::run(in)), "hello");
  g_object_unref(in);
  close(fds[1]);
}

TEST(InFlight, ManyAwaitersShareOneRun) {
  test::FakeClock clock;
  app::InFlight<int> shared;
  int started = 0;
  struct Local {
    static app::Task<int> work(test::FakeClock& c, int* s) {
      // Raised as the work begins, so it counts runs and not callers.
      ++*s;
      co_await app::sleep_for(c, std::chrono::milliseconds(100));
      co_return 7;
    }
    static app::Task<void> caller(app::InFlight<int>& f, test::FakeClock& c, int* s, std::vector<int>* out) {
      auto start = [&c, s] { return work(c, s); };
      auto run = f.run(start);
      out->push_back(co_await std::move(run));
    }
  };
  std::vector<int> results;
  app::UiScope scope;
  // The first caller starts the work, which suspends in its sleep; the other four find it running
  // and join it, so started stays at 1.
  for (int i = 0; i < 5; ++i) scope.spawn(Local::caller(shared, clock, &started, &results));
  EXPECT_EQ(started, 1);
  clock.advance(std::chrono::milliseconds(100));
  // Waits on the main loop instead of expecting all the results as soon as advance returns.
  ASSERT_TRUE(test::run_until([&] { return results.size() == 5; }));
  EXPECT_EQ(results, std::vector<int>(5, 7));
  EXPECT_FALSE(shared.running());
  // A later caller starts a new run.
  scope.spawn(Local::caller(shared, clock, &started, &results));
  // This second run is still asleep when the test ends. The scope is declared last and so is
  // destroyed first, before the results, the counter, the shared run and the clock that its caller
  // refers to.
  EXPECT_EQ(started, 2);
}

TEST(InFlight, ErrorReachesEveryAwaiter) {
  test::FakeClock clock;
  app::InFlight<std::string> shared;
  std::vector<std::string> errors;
  struct Local {
    static app::Task<void> caller(app::InFlight<std::string>& f, test::FakeClock& c,
                                  std::vector<std::string>* out) {
      try {
        auto start = [&c] { return failing(c); };
        auto run = f.run(start);
        co_await std::move(run);
      } catch (const std::exception& e) {
        out->push_back(e.what());
      }
    }
  };
  app::UiScope scope;
  // Three callers share one failing run, and each catches the error in its own frame, giving three
  // entries of "boom".
  for (int i = 0; i < 3; ++i) scope.spawn(Local::caller(shared, clock, &errors));
  clock.advance(std::chrono::milliseconds(5));
  ASSERT_TRUE(test::run_until([&] { return errors.size() == 3; }));
  EXPECT_EQ(errors, std::vector<std::string>(3, "boom"));
}

TEST(InFlight, AwaiterDestroyedBeforeTheEndIsSkipped) {
  test::FakeClock clock;
  app::InFlight<int> shared;
  int started = 0;
  std::vector<int> results;
  struct Local {
    static app::Task<int> work(test::FakeClock& c, int* s) {
      ++*s;
      co_await app::sleep_for(c, std::chrono::milliseconds(100));
      co_return 1;
    }
    static app::Task<void> caller(app::InFlight<int>& f, test::FakeClock& c, int* s, std::vector<int>* out) {
      auto start = [&c, s] { return work(c, s); };
      auto run = f.run(start);
      out->push_back(co_await std::move(run));
    }
  };
  app::UiScope keep;
  // This caller comes first and so starts the run; the one spawned into the inner scope only joins
  // it. Destroying that joiner must leave the run going for the caller that remains.
  keep.spawn(Local::caller(shared, clock, &started, &results));
  {
    app::UiScope gone;
    gone.spawn(Local::caller(shared, clock, &started, &results));
  }
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return results.size() == 1; }));
  // One result is already in; the extra pumping gives a wrongly resumed second awaiter the chance
  // to add another before the size is checked again.
  test::pump_for(std::chrono::milliseconds(20));
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(started, 1);
}

TEST(InFlight, RunThatNeverSuspendsStillAnswersItsCaller) {
  app::InFlight<int> shared;
  struct Local {
    // Has no await, so the run can be over before its caller begins to wait; the answer must still
    // arrive and the run must not stay marked as running.
    static app::Task<int> instant() { co_return 5; }
    static app::Task<void> caller(app::InFlight<int>& f, std::vector<int>* out) {
      auto start = [] { return instant(); };
      auto run = f.run(start);
      out->push_back(co_await std::move(run));
    }
  };
  std::vector<int> results;
  app::UiScope scope;
  scope.spawn(Local::caller(shared, &results));
  ASSERT_TRUE(test::run_until([&] { return results.size() == 1; }));
  EXPECT_EQ(results, std::vector<int>{5});
  EXPECT_FALSE(shared.running());
}

}  // namespace
