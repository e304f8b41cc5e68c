// A Clock whose time moves only when the test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/core/async/clock.h"

namespace test {

class FakeClock final : public app::Clock {
 public:
  explicit FakeClock(TimePoint start = TimePoint{} + std::chrono::hours(24 * 365 * 56));

  TimePoint now() const override { return now_; }
  std::unique_ptr<app::TimerHandle> start_timer(Duration delay, std::function<void()> fire) override;

  // Moves time forward, firing every timer that falls due, in order.
  void advance(Duration by);
  void set_now(TimePoint t) { now_ = t; }
  std::size_t pending_timers() const { return timers_.size(); }

 private:
  class Handle;
  struct Key {
    TimePoint due;
    std::uint64_t seq;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };

  TimePoint now_;
  std::uint64_t next_seq_ = 0;
  std::map<Key, std::function<void()>> timers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace test
