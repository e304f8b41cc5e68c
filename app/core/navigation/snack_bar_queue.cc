/*
 * Steps one notice at a time through showing and leaving, driven by a single timer_. show() starts
 * the cycle only when nothing is current; from then on present_next() and start_leaving() arm each
 * other until waiting_ is empty.
 */
#include "app/core/navigation/snack_bar_queue.h"

#include "app/core/async/ui_thread.h"
#include "app/core/async/work_origin.h"

namespace app {

SnackBarQueue::SnackBarQueue(Clock& clock, std::chrono::milliseconds animation)
    : clock_(clock), animation_(animation) {}

SnackBarQueue::~SnackBarQueue() = default;

void SnackBarQueue::show(SnackBar bar) {
  UiThread::expect("a notice");
  // Raised by an operation of a session that has ended since: not for
  // whoever uses the program now.
  if (WorkOrigin::outlived()) return;
  waiting_.push_back(std::move(bar));
  if (!current_) present_next();
}

void SnackBarQueue::present_next() {
  timer_.reset();
  leaving_ = false;
  if (waiting_.empty()) {
    current_.reset();
    changed_.emit();
    return;
  }
  current_ = std::move(waiting_.front());
  waiting_.pop_front();
  // The entrance counts towards this time: with the defaults a bar starts leaving after 1000 +
  // 3000 = 4000 ms and is gone after 5000 ms.
  timer_ = clock_.start_timer(animation_ + current_->duration, [this] { start_leaving(); });
  changed_.emit();
}

void SnackBarQueue::start_leaving() {
  // A repeated dismissal must not restart the exit animation.
  if (!current_ || leaving_) return;
  leaving_ = true;
  timer_ = clock_.start_timer(animation_, [this] { present_next(); });
  changed_.emit();
}

void SnackBarQueue::dismiss_current() {
  start_leaving();
}

void SnackBarQueue::clear() {
  waiting_.clear();
  timer_.reset();
  const bool had = current_.has_value();
  current_.reset();
  leaving_ = false;
  if (had) changed_.emit();
}

}  // namespace app
