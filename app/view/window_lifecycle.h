// The application's life-cycle state read from a toplevel window: resumed
// while the window is shown, not iconified and active; end_of_frame() waits
// for the window's frame clock to finish painting a frame.
#pragma once

#include <gtkmm/window.h>

#include <vector>

#include "app/helpers/services/lifecycle/app_lifecycle.h"

namespace app {

class WindowLifecycle final : public AppLifecycle {
 public:
  explicit WindowLifecycle(Gtk::Window& window);
  ~WindowLifecycle() override;

  bool resumed() const override;
  sigc::signal<void(bool)>& signal_resumed_changed() override { return changed_; }
  Task<void> end_of_frame() override;

 private:
  void recheck();

  Gtk::Window& window_;
  bool last_ = false;
  sigc::signal<void(bool)> changed_;
  std::vector<sigc::connection> connections_;
};

}  // namespace app
