// Follows a widget's allocated width across one threshold: `arrange(wide)`
// runs after an allocation that crossed it, in the next idle moment, so the
// layout changes outside the allocation that reported the width. Dialogs
// that put a column beside their form when wide and above it when narrow
// use it.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/widget.h>

#include <functional>
#include <utility>

namespace app {

class WidthSwitch {
 public:
  // `wide` is the arrangement the widget starts with.
  WidthSwitch(Gtk::Widget& widget, int wide_from, std::function<void(bool wide)> arrange, bool wide = true)
      : arrange_(std::move(arrange)), wide_(wide) {
    allocated_ = widget.signal_size_allocate().connect([this, wide_from](Gtk::Allocation& allocation) {
      const bool now = allocation.get_width() >= wide_from;
      if (now == wide_ || relayout_.connected()) return;
      relayout_ = Glib::signal_idle().connect([this, now] {
        wide_ = now;
        arrange_(now);
        return false;
      });
    });
  }
  ~WidthSwitch() {
    allocated_.disconnect();
    relayout_.disconnect();
  }
  WidthSwitch(const WidthSwitch&) = delete;
  WidthSwitch& operator=(const WidthSwitch&) = delete;

  bool wide() const noexcept { return wide_; }

 private:
  std::function<void(bool)> arrange_;
  bool wide_;
  sigc::connection allocated_;
  sigc::connection relayout_;
};

}  // namespace app
