// The unread-count mark: a small red square with the number that pulses
// with rings whenever the number grows. InboxCountBadge draws it at a given
// ripple progress; InboxCountBadgeHost follows an observable count and runs
// the 1100 ms ripple.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <cstdint>

#include "app/helpers/services/notifications/observable_value.h"

namespace app {

class InboxCountBadge : public Gtk::DrawingArea {
 public:
  // `overlay`: drawn over the top-right corner of an icon `icon_size` wide;
  // otherwise a 36 by 36 area (16 by 16 in the layout when compact).
  InboxCountBadge(bool overlay, bool compact);

  void set_count(std::int64_t count);
  void set_progress(double t);
  std::int64_t count() const noexcept { return count_; }
  double progress() const noexcept { return progress_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool overlay_;
  bool compact_;
  std::int64_t count_ = 0;
  double progress_ = 0;
};

class InboxCountBadgeHost : public Gtk::Overlay {
 public:
  // `icon`: managed or the caller's; none for the mark alone.
  InboxCountBadgeHost(ObservableValue<std::int64_t>& source, Gtk::Widget* icon, bool overlay, bool compact);
  ~InboxCountBadgeHost() override;

  void set_source(ObservableValue<std::int64_t>& source);
  std::int64_t count() const noexcept { return badge_.count(); }
  bool rippling() const noexcept { return tick_ != 0; }
  InboxCountBadge& badge() { return badge_; }

 private:
  void take(std::int64_t count, bool may_ripple);
  void start_ripple();
  void stop_ripple();
  static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);

  ObservableValue<std::int64_t>* source_;
  bool overlay_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 0};
  InboxCountBadge badge_;
  sigc::connection subscription_;
  guint tick_ = 0;
  gint64 ripple_start_ = -1;
};

}  // namespace app
