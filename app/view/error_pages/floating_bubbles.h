// The not-found page's backdrop: a picture scaled to cover the page under a
// black veil at 60 %, and small translucent rounded squares drifting slowly
// upwards while the page is on screen. The drift is slow, so a few steps a
// second look smooth. The veiled picture and every square are painted once
// per size into surfaces kept beside the window, so a step only copies
// them; a square stands on whole device pixels, and a step in which none
// moved a pixel draws nothing. Nothing runs while the page is unmapped or
// its window iconified.
//
// What a step costs is mostly GTK's own frame (the page's widgets drawn
// again, the main loop's turns, the X requests), nearly the same whether
// the whole page or one pixel is invalidated; invalidating only the
// squares' places costs more than one plain pass. So the page takes three
// steps a second, which keeps a window showing it under half a percent of a
// core: the squares keep their slow speed and move up to about 10 px a step
// on a page 720 px high.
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
  static constexpr std::chrono::milliseconds kStep{333};

  explicit FloatingBubbles(Glib::RefPtr<Gdk::Pixbuf> background);
  ~FloatingBubbles() override;

  std::size_t bubble_count() const noexcept { return bubbles_.size(); }
  // The side of bubble `i` in pixels: the size factor of the page's width.
  double bubble_side(std::size_t i) const { return side_of(bubbles_.at(i)); }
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
    double speed;  // fractions of the height per second
    std::uint32_t color;
  };
  // Where a square's picture stands, in device pixels of the page.
  struct Place {
    int x = 0;
    int y = 0;
    bool operator==(const Place&) const = default;
  };

  bool step();
  void run_while_seen();
  double side_of(const Bubble& bubble) const;
  // The square's picture, with a pixel of margin for its soft edge, in page units.
  int extent_of(const Bubble& bubble) const;
  Place place_of(const Bubble& bubble) const;
  void place_all();
  void paint_backdrop(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const;
  void paint_sprites();

  Glib::RefPtr<Gdk::Pixbuf> background_;
  // The veiled picture at the current size; made on the first draw after a resize.
  Cairo::RefPtr<Cairo::Surface> backdrop_;
  // Every square's picture side by side in one row, one cell each, made with the backdrop.
  Cairo::RefPtr<Cairo::Surface> sprites_;
  int cell_ = 0;
  int scale_ = 1;
  std::vector<Bubble> bubbles_;
  std::vector<Place> places_;
  std::mt19937 random_;
  std::chrono::steady_clock::time_point last_step_;
  sigc::connection step_;
  sigc::connection window_state_;
  bool iconified_ = false;
};

}  // namespace app
