#include "app/helpers/widgets/scroll_to_end.h"

#include <algorithm>

#include "app/utils/motion/ease_out.h"

namespace app {

void ScrollToEnd::request(bool instant) {
  stop();
  instant_ = instant;
  frames_ = 0;
  runs_ = 0;
  tick_ = scroller_.add_tick_callback(sigc::mem_fun(*this, &ScrollToEnd::on_tick));
}

void ScrollToEnd::stop() {
  if (tick_) scroller_.remove_tick_callback(tick_);
  tick_ = 0;
}

void ScrollToEnd::begin_run(gint64 now) {
  auto adj = scroller_.get_vadjustment();
  ++runs_;
  run_start_ = now;
  from_ = adj->get_value();
  to_ = std::max(adj->get_lower(), adj->get_upper() - adj->get_page_size());
  if (instant_) adj->set_value(to_);
}

// The first tick comes before the next frame is laid out: the runs begin on
// the two ticks after it, each from where the thread stands then.
bool ScrollToEnd::on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const gint64 now = clock->get_frame_time();
  ++frames_;
  if (frames_ == 2 || frames_ == 3) begin_run(now);
  if (runs_ == 0) return true;
  if (!instant_) {
    const double t = std::clamp(static_cast<double>(now - run_start_) / (kDurationMs * 1000.0), 0.0, 1.0);
    scroller_.get_vadjustment()->set_value(from_ + (to_ - from_) * ease_out(t));
    if (runs_ < 2 || t < 1) return true;
  } else if (runs_ < 2) {
    return true;
  }
  tick_ = 0;
  return false;
}

}  // namespace app
