/*
 * Forwards the attached window's resumed state and frame ends, while listeners stay connected to
 * the relay's own signal.
 */
#include "app/helpers/services/lifecycle/lifecycle_relay.h"

namespace app {

LifecycleRelay::~LifecycleRelay() {
  forward_.disconnect();
}

void LifecycleRelay::attach(AppLifecycle* source) {
  const bool before = resumed();
  forward_.disconnect();
  source_ = source;
  if (source_) forward_ = source_->signal_resumed_changed().connect([this](bool now) { changed_.emit(now); });
  // Swapping one resumed source for another emits nothing; detaching a resumed one emits false.
  if (resumed() != before) changed_.emit(resumed());
}

bool LifecycleRelay::resumed() const {
  return source_ && source_->resumed();
}

Task<void> LifecycleRelay::end_of_frame() {
  if (!source_) co_return;
  auto frame = source_->end_of_frame();
  co_await std::move(frame);
}

}  // namespace app
