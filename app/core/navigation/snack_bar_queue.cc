#include "app/core/navigation/snack_bar_queue.h"

#include <algorithm>

#include "app/core/async/ui_thread.h"
#include "app/core/async/work_origin.h"

namespace app {

SnackBarQueue::SnackBarQueue(Clock& clock, std::chrono::milliseconds animation)
    : clock_(clock), animation_(animation) {}

SnackBarQueue::~SnackBarQueue() = default;

void SnackBarQueue::show(SnackBar bar) {
  UiThread::expect("a notice");
  const auto is_error = [](const SnackBar& b) { return b.style == SnackBarStyle::error; };
  if (is_error(bar)) {
    // An operation's error belongs to the screen that started it, which may
    // no longer be shown.
    if (bar.screen.empty()) {
      const std::string* origin = WorkOrigin::current();
      bar.screen = origin && !origin->empty() ? *origin : screen_;
    }
    // The screen it belongs to is no longer shown: a change's failure is
    // told where the user is, a screen under a pushed route gets its own
    // back on its return, anything else has nobody there to read it.
    if (!bar.screen.empty() && !screen_.empty() && bar.screen != screen_ && !hold_or_drop(bar)) return;
  }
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
  timer_ = clock_.start_timer(animation_ + current_->duration, [this] { start_leaving(); });
  changed_.emit();
}

void SnackBarQueue::start_leaving() {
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
  held_.clear();
  timer_.reset();
  const bool had = current_.has_value();
  current_.reset();
  leaving_ = false;
  if (had) changed_.emit();
}

bool SnackBarQueue::hold_or_drop(SnackBar& bar) {
  // A change the user asked for failed: told wherever the user is now.
  if (bar.change) {
    bar.screen.clear();
    return true;
  }
  // Its screen waits under the shown one: told when it comes back.
  if (std::find(below_.begin(), below_.end(), bar.screen) != below_.end()) held_.push_back(std::move(bar));
  // Else nobody is there to read it.
  return false;
}

void SnackBarQueue::set_screen(std::string route, std::vector<std::string> below) {
  if (route == screen_ && below == below_) return;
  screen_ = std::move(route);
  below_ = std::move(below);
  const auto elsewhere = [this](const SnackBar& bar) { return !bar.screen.empty() && bar.screen != screen_; };
  // The errors kept for this screen's return, and those of screens gone.
  std::deque<SnackBar> kept;
  for (SnackBar& bar : held_) {
    if (bar.screen == screen_) {
      waiting_.push_back(std::move(bar));
    } else if (std::find(below_.begin(), below_.end(), bar.screen) != below_.end()) {
      kept.push_back(std::move(bar));
    }
  }
  held_ = std::move(kept);
  std::deque<SnackBar> stay;
  for (SnackBar& bar : waiting_) {
    if (!elsewhere(bar) || hold_or_drop(bar)) stay.push_back(std::move(bar));
  }
  waiting_ = std::move(stay);
  if (current_ && elsewhere(*current_)) {
    if (hold_or_drop(*current_)) return;
    present_next();
  } else if (!current_ && !waiting_.empty()) {
    present_next();
  }
}

}  // namespace app
