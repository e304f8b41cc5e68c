/*
 * Backs Clock with GLib: each timer is a one-shot timeout source on the default main context,
 * owned by its handle. It fires only while that context's loop runs, and destroying the handle
 * earlier removes it.
 */
#include "app/core/async/clock.h"

#include <glib.h>

namespace app {
namespace {

class GlibTimer final : public TimerHandle {
 public:
  GlibTimer(Clock::Duration delay, std::function<void()> fire) : fire_(std::move(fire)) {
    // A negative delay would wrap to a huge guint; -5 becomes 0 instead.
    const auto ms = delay.count() < 0 ? 0 : delay.count();
    source_ =
        g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), &GlibTimer::on_timeout, this, nullptr);
  }
  ~GlibTimer() override {
    if (source_ != 0) g_source_remove(source_);
  }

 private:
  static gboolean on_timeout(gpointer self_ptr) {
    auto* self = static_cast<GlibTimer*>(self_ptr);
    // Zeroed first, so a handle destroyed inside the callback doesn't remove the source being
    // dispatched.
    self->source_ = 0;
    // The callback may destroy this handle; move the function out first.
    auto fire = std::move(self->fire_);
    fire();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> fire_;
  guint source_ = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
  std::unique_ptr<TimerHandle> start_timer(Duration delay, std::function<void()> fire) override {
    return std::make_unique<GlibTimer>(delay, std::move(fire));
  }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace app
