// The not-found page's backdrop: a picture scaled to cover the page under a
// black veil at 60 %, and small translucent rounded squares drifting slowly
// upwards while the page is on screen. The drift is slow, so a few steps a
// second look smooth; each step repaints only the squares' old and new
// places over the veiled picture, kept ready at the page's size. Nothing
// runs while the page is unmapped or its window iconified.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace app {

class FloatingBubbles : public Gtk::DrawingArea {
 public:
  static constexpr int kCount = 100;
  static constexpr double kSizeFactor = 0.01;
  static constexpr int kOpacity = 60;  // of 255
  static constexpr std::chrono::milliseconds kStep{100};

  explicit FloatingBubbles(Glib::RefPtr<Gdk::Pixbuf> background);
  ~FloatingBubbles() override;

  std::size_t bubble_count() const noexcept { return bubbles_.size(); }
  bool animating() const noexcept { return step_.connected(); }
  // Whether the picture lies under the veil (otherwise a drawn gradient).
  bool shows_picture() const noexcept { return static_cast<bool>(background_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;
  void on_unmap() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Bubble {
    double x;      // fraction of the width
    double y;      // fraction of the height
    double size;   // multiple of the size factor
    double speed;  // fractions of the height per second
    std::uint32_t color;
  };

  bool step();
  void run_while_seen();
  void invalidate(const Bubble& bubble);
  void paint_backdrop(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const;

  Glib::RefPtr<Gdk::Pixbuf> background_;
  // The veiled picture at the current size; made on the first draw after a resize.
  Cairo::RefPtr<Cairo::Surface> backdrop_;
  std::vector<Bubble> bubbles_;
  std::mt19937 random_;
  std::chrono::steady_clock::time_point last_step_;
  sigc::connection step_;
  sigc::connection window_state_;
  bool iconified_ = false;
};

}  // namespace app
