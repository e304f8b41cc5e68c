/*
 * Keeps timers in a map sorted by due time, then by starting order, and runs them inside
 * advance(); destroying a handle cancels its timer.
 */
#include "tests/support/fake_clock.h"

namespace test {

class FakeClock::Handle final : public app::TimerHandle {
 public:
  Handle(FakeClock* clock, Key key) : clock_(clock), key_(key), alive_(clock->alive_) {}
  ~Handle() override {
    // A handle may outlive the clock; the flag then no longer locks and the map is left alone.
    if (auto alive = alive_.lock(); alive && *alive) clock_->timers_.erase(key_);
  }

 private:
  FakeClock* clock_;
  Key key_;
  std::weak_ptr<bool> alive_;
};

FakeClock::FakeClock(TimePoint start) : now_(start) {}

std::unique_ptr<app::TimerHandle> FakeClock::start_timer(Duration delay, std::function<void()> fire) {
  Key key{now_ + delay, next_seq_++};
  timers_.emplace(key, std::move(fire));
  return std::make_unique<Handle>(this, key);
}

void FakeClock::advance(Duration by) {
  const TimePoint target = now_ + by;
  while (!timers_.empty() && timers_.begin()->first.due <= target) {
    auto it = timers_.begin();
    // Time stands at the timer's due moment while it fires. It is erased first, so its callback
    // may start or cancel timers, and a new one due by the target still runs.
    now_ = it->first.due;
    auto fire = std::move(it->second);
    timers_.erase(it);
    fire();
  }
  now_ = target;
}

}  // namespace test
