// The not-found page's backdrop: a picture scaled to cover the page under a
// black veil at 60 %, and small translucent rounded squares drifting slowly
// upwards for as long as the page is shown.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <random>
#include <vector>

namespace app {

class FloatingBubbles : public Gtk::DrawingArea {
 public:
  static constexpr int kCount = 100;
  static constexpr double kSizeFactor = 0.01;
  static constexpr int kOpacity = 60;  // of 255

  explicit FloatingBubbles(Glib::RefPtr<Gdk::Pixbuf> background);
  ~FloatingBubbles() override;

  std::size_t bubble_count() const noexcept { return bubbles_.size(); }
  bool animating() const noexcept { return tick_ != 0; }
  // Whether the picture lies under the veil (otherwise a drawn gradient).
  bool shows_picture() const noexcept { return static_cast<bool>(background_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;
  void on_unmap() override;

 private:
  struct Bubble {
    double x;      // fraction of the width
    double y;      // fraction of the height
    double size;   // multiple of the size factor
    double speed;  // fractions of the height per second
    std::uint32_t color;
  };

  bool on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock);

  Glib::RefPtr<Gdk::Pixbuf> background_;
  std::vector<Bubble> bubbles_;
  std::mt19937 random_;
  gint64 last_frame_ = 0;
  guint tick_ = 0;
};

}  // namespace app
