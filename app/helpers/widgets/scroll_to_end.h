// Brings a scrolled window to the end of its content after the next drawn
// frame and once more after the frame that follows it (rows added just now
// have their height only then): at once, or in a 220 ms ease-out run. A
// later request replaces a running one; the frame callback goes with the
// object.
#pragma once

#include <gtkmm/scrolledwindow.h>

namespace app {

class ScrollToEnd {
 public:
  static constexpr double kDurationMs = 220;

  explicit ScrollToEnd(Gtk::ScrolledWindow& scroller) : scroller_(scroller) {}
  ~ScrollToEnd() { stop(); }
  ScrollToEnd(const ScrollToEnd&) = delete;
  ScrollToEnd& operator=(const ScrollToEnd&) = delete;

  void request(bool instant);
  void stop();
  bool running() const { return tick_ != 0; }

 private:
  bool on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock);
  void begin_run(gint64 now);

  Gtk::ScrolledWindow& scroller_;
  guint tick_ = 0;
  bool instant_ = false;
  int frames_ = 0;  // frames seen since the request
  int runs_ = 0;    // runs begun since the request (two in all)
  gint64 run_start_ = 0;
  double from_ = 0;
  double to_ = 0;
};

}  // namespace app
