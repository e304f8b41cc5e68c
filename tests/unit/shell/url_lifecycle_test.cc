/*
 * Checks how text becomes an address that is opened, which route is reported as current, and how a
 * coroutine waits for the app to come to the foreground. Launches go to a recorder, so nothing is
 * really opened. The waiting tests drive a fake clock and a hand-set lifecycle, so time and window
 * state change when a test says so. In these tests the clock, lifecycle and flag are declared
 * before the UiScope, because the spawned coroutine refers to them and must be gone first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/ui_scope.h"
#include "app/core/navigation/navigator.h"
#include "app/helpers/services/lifecycle/app_lifecycle.h"
#include "app/helpers/services/url/url_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using app::UrlLaunchMode;

struct Launches {
  std::vector<std::pair<std::string, UrlLaunchMode>> calls;
  bool answer = true;

  // Everything the coroutine uses is a parameter and so lives in its frame. If the lambda in
  // launcher() were itself the coroutine, its captures would vanish with the lambda object.
  static app::Task<bool> launch(Launches* self, std::string url, UrlLaunchMode mode) {
    self->calls.emplace_back(std::move(url), mode);
    co_return self->answer;
  }
  // The callable keeps a pointer to this object, so the recorder must outlive the service and must
  // not move.
  app::UrlLauncher launcher() {
    return [this](std::string url, UrlLaunchMode mode) { return launch(this, std::move(url), mode); };
  }
};

TEST(UrlService, ResolvesPathsAgainstTheWebAddress) {
  // The base ends in a slash here, yet the first rows expect none, and joined paths get exactly
  // one.
  app::UrlService service("https://quenlo.app/", {});
  struct Row {
    const char* text;
    const char* url;
  };
  const Row rows[] = {
      {"", "https://quenlo.app"},
      {"  \t", "https://quenlo.app"},
      {"legal/terms", "https://quenlo.app/legal/terms"},
      {" /legal/terms ", "https://quenlo.app/legal/terms"},
      {"https://example.org/a?b=1", "https://example.org/a?b=1"},
      {"mailto:support@quenlo.app", "mailto:support@quenlo.app"},
      {"tel:+74951234567", "tel:+74951234567"},
  };
  for (const auto& row : rows) EXPECT_EQ(service.resolve_url(row.text), row.url) << row.text;
  EXPECT_THROW(service.resolve_url("http://[::1"), std::invalid_argument);
  // A scheme starts with a letter and may go on with digits, plus, dot or hyphen. A slash before
  // the colon makes the text a path.
  EXPECT_TRUE(app::has_url_scheme("a+b.c-d:x"));
  EXPECT_FALSE(app::has_url_scheme("1http://x"));
  EXPECT_FALSE(app::has_url_scheme("path/with:colon"));
}

TEST(UrlService, OpensOnlyWebMailAndPhoneAddresses) {
  Launches launches;
  app::UrlService service("https://quenlo.app", launches.launcher());
  struct Row {
    const char* text;
    bool opened;
    UrlLaunchMode mode;
  };
  const Row rows[] = {
      {"https://example.org", true, UrlLaunchMode::external_application},
      {"HTTP://example.org", true, UrlLaunchMode::external_application},
      {"docs/help", true, UrlLaunchMode::external_application},
      {"mailto:a@b.ru", true, UrlLaunchMode::platform_default},
      {"tel:+7000", true, UrlLaunchMode::platform_default},
      {"file:///etc/passwd", false, {}},
      {"javascript:alert(1)", false, {}},
      {"ftp://example.org/x", false, {}},
      {"steam://run/1", false, {}},
  };
  for (const auto& row : rows) {
    launches.calls.clear();
    EXPECT_EQ(test::run_task(service.go_to_url(row.text)), row.opened) << row.text;
    // Stops the test on a wrong count, since calls[0] is read next.
    ASSERT_EQ(launches.calls.size(), row.opened ? 1u : 0u) << row.text;
    if (row.opened) {
      EXPECT_EQ(launches.calls[0].second, row.mode) << row.text;
    }
  }
  // The address is allowed, so the false result comes from the launcher's answer.
  launches.answer = false;
  EXPECT_FALSE(test::run_task(service.go_to_url("https://example.org"))) << "the desktop's refusal";
}

TEST(UrlService, TellsTheCurrentRoute) {
  app::NavigatorKey key;
  app::UrlService service("https://quenlo.app", {}, &key);
  EXPECT_EQ(service.get_current_url(), "/");
  app::ControllerRegistry registry;
  {
    app::Navigator navigator(registry, &key);
    navigator.set_pages({{"/app/notifications", [] { return std::make_unique<app::RouteContent>(); }, {}}});
    EXPECT_EQ(service.get_current_url(), "/");
    ASSERT_TRUE(navigator.to("/app/notifications"));
    EXPECT_EQ(service.get_current_url(), "/app/notifications");
  }
  // The navigator's end clears the key, so the service falls back to the root route instead of
  // following a dangling pointer.
  EXPECT_EQ(key.current(), nullptr);
  EXPECT_EQ(service.get_current_url(), "/");
}

class HandLifecycle : public app::AppLifecycle {
 public:
  bool resumed() const override { return resumed_; }
  sigc::signal<void(bool)>& signal_resumed_changed() override { return changed_; }
  app::Task<void> end_of_frame() override {
    ++frames;
    co_return;
  }
  // The field changes before the signal goes out, so a listener that asks resumed() sees the new
  // state.
  void set(bool resumed) {
    resumed_ = resumed;
    changed_.emit(resumed);
  }
  int frames = 0;

 private:
  bool resumed_ = false;
  sigc::signal<void(bool)> changed_;
};

app::Task<void> wait_then_flag(HandLifecycle& lifecycle, test::FakeClock& clock, bool* done) {
  co_await app::await_app_resumed(lifecycle, clock);
  *done = true;
}

TEST(AwaitAppResumed, InTheForegroundOnlyTheFrame) {
  test::FakeClock clock;
  HandLifecycle lifecycle;
  lifecycle.set(true);
  app::UiScope scope;
  bool done = false;
  // The clock never moves here, so the flag shows that the whole wait finished inside spawn().
  scope.spawn(wait_then_flag(lifecycle, clock, &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(lifecycle.frames, 1);
  EXPECT_EQ(clock.pending_timers(), 0u);
}

TEST(AwaitAppResumed, GivesUpWaitingAfterThreeSeconds) {
  test::FakeClock clock;
  HandLifecycle lifecycle;
  app::UiScope scope;
  bool done = false;
  scope.spawn(wait_then_flag(lifecycle, clock, &done));
  clock.advance(std::chrono::milliseconds(2999));
  EXPECT_EQ(lifecycle.frames, 0);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(lifecycle.frames, 1);
  // A pause of 50 ms follows the frame: 3000 + 49 ms is not done, 3000 + 50 ms is.
  clock.advance(std::chrono::milliseconds(49));
  EXPECT_FALSE(done);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(done);
}

TEST(AwaitAppResumed, ContinuesWhenTheWindowComesBack) {
  test::FakeClock clock;
  HandLifecycle lifecycle;
  app::UiScope scope;
  bool done = false;
  scope.spawn(wait_then_flag(lifecycle, clock, &done));
  clock.advance(std::chrono::milliseconds(500));
  // A change to false reaches the listener but must not end the wait.
  lifecycle.set(false);
  EXPECT_EQ(lifecycle.frames, 0);
  lifecycle.set(true);
  EXPECT_EQ(lifecycle.frames, 1);
  clock.advance(std::chrono::milliseconds(50));
  EXPECT_TRUE(done);
  EXPECT_EQ(clock.pending_timers(), 0u) << "the 3-second timer went with the wait";
  lifecycle.set(false);
  lifecycle.set(true);  // the listener is gone too
  EXPECT_EQ(lifecycle.frames, 1);
}

TEST(AwaitAppResumed, DestroyedWhileWaitingLeavesNothingBehind) {
  test::FakeClock clock;
  HandLifecycle lifecycle;
  bool done = false;
  {
    // The inner scope ends while the coroutine is still waiting, which must drop both its timer
    // and its listener.
    app::UiScope scope;
    scope.spawn(wait_then_flag(lifecycle, clock, &done));
    EXPECT_EQ(clock.pending_timers(), 1u);
  }
  EXPECT_EQ(clock.pending_timers(), 0u);
  lifecycle.set(true);
  EXPECT_FALSE(done);
}

}  // namespace
