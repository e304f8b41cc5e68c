// The one queue of snack bars and pop-up notices: one shown at a time, each
// for its display time plus the animations in and out, the rest waiting in
// order, errors as well: a new one never replaces the one shown nor drops
// those waiting, so each failure is read in turn (an import's row errors
// and then its failure). Display-free; the overlay's view follows
// signal_changed().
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
  // The route of the screen it belongs to; empty: the window's own. An
  // error shown without one belongs to the screen whose operation raised it
  // (work_origin.h), else to the screen shown then.
  std::string screen;
  // Set on the failure of a change the user asked for (work.h `changes`):
  // the title naming what failed. Such a notice is not dropped with its
  // screen: it is told on the screen the user is on.
  bool change = false;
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
  // Starts the current one's way out now (a click on it).
  void dismiss_current();
  // Drops the waiting ones and the current one at once.
  void clear();
  // The route now shown, and the routes left under it in the history: the
  // notices of the screens below wait for their return, those of other
  // screens go at once.
  void set_screen(std::string route, std::vector<std::string> below = {});
  // Errors waiting for a screen under the shown one to come back.
  std::size_t held() const noexcept { return held_.size(); }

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
  // Where an error of `screen` goes while another is shown: kept for a
  // screen below, told here for a change, else nowhere.
  bool hold_or_drop(SnackBar& bar);

  std::deque<SnackBar> waiting_;
  std::deque<SnackBar> held_;
  std::vector<std::string> below_;
  std::optional<SnackBar> current_;
  bool leaving_ = false;
  std::string screen_;
  std::unique_ptr<TimerHandle> timer_;
  sigc::signal<void()> changed_;
};

}  // namespace app
