// The one queue of snack bars and pop-up notices: one shown at a time, each
// for its display time plus the animations in and out, the rest waiting in
// order, errors as well, whichever screen is shown when they come: a new one
// never replaces the one shown nor drops those waiting, so each failure is
// read in turn (an import's row errors and then its failure). A notice an
// operation raises after its session ended (work_origin.h) is not shown.
// Display-free; the overlay's view follows signal_changed().
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"

namespace app {

enum class SnackBarStyle { error, info, warn, plain };

struct SnackBar {
  std::string title;
  std::string message;
  SnackBarStyle style = SnackBarStyle::plain;
  std::chrono::milliseconds duration{3000};
};

class SnackBarQueue {
 public:
  static constexpr std::chrono::milliseconds kDefaultAnimation{1000};

  explicit SnackBarQueue(Clock& clock = Clock::system(),
                         std::chrono::milliseconds animation = kDefaultAnimation);
  ~SnackBarQueue();
  SnackBarQueue(const SnackBarQueue&) = delete;
  SnackBarQueue& operator=(const SnackBarQueue&) = delete;

  void show(SnackBar bar);
  // Starts the current one's way out now (tests that read notices in turn).
  void dismiss_current();
  // Drops the waiting ones and the current one at once.
  void clear();

  const std::optional<SnackBar>& current() const noexcept { return current_; }
  // The current one is animating out.
  bool leaving() const noexcept { return leaving_; }
  std::size_t waiting() const noexcept { return waiting_.size(); }
  std::chrono::milliseconds animation() const noexcept { return animation_; }

  // Emitted when the current bar or its phase changes.
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  void present_next();
  void start_leaving();

  Clock& clock_;
  std::chrono::milliseconds animation_;

  std::deque<SnackBar> waiting_;
  std::optional<SnackBar> current_;
  bool leaving_ = false;
  std::unique_ptr<TimerHandle> timer_;
  sigc::signal<void()> changed_;
};

}  // namespace app
