// Shows the navigator's current screen. The navigator keeps the screens of
// the history alive; the host only parents the top one.
#pragma once

#include <gtkmm/box.h>

#include "app/core/navigation/navigator.h"

namespace app {

class NavigatorHost : public Gtk::Box {
 public:
  explicit NavigatorHost(Navigator& navigator);
  ~NavigatorHost() override;

  Gtk::Widget* shown() const noexcept { return shown_; }

 private:
  void refresh();

  Navigator& navigator_;
  Gtk::Widget* shown_ = nullptr;
  sigc::connection changed_;
};

}  // namespace app
