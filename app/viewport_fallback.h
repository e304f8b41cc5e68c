// Very small windows: below a minimum size the page is laid out on a larger
// canvas instead of being squeezed. The minimums follow the window's shape:
// 400 x 300 when it is at least as wide as tall (counting the space an
// on-screen keyboard takes), 300 x 400 otherwise.
//
// A GTK widget tree cannot be drawn scaled down, so where the canvas is
// larger than the window the page scrolls instead; the scale is still
// computed (what fitting the whole canvas would take) for whoever wants it.
#pragma once

#include <gtkmm/scrolledwindow.h>

namespace app {

struct ViewportLayout {
  bool unchanged = true;  // the page takes the window as it is
  int canvas_width = 0;
  int canvas_height = 0;
  // The uniform factor that fits the whole canvas into the window.
  double scale = 1.0;

  friend bool operator==(const ViewportLayout&, const ViewportLayout&) = default;
};

// `width` and `height` of the window, `bottom_inset` the space an on-screen
// keyboard takes (0 on the desktop).
ViewportLayout viewport_fallback(int width, int height, int bottom_inset = 0);

// The page area's container: passes its size on unchanged, and scrolls a
// canvas of the fallback's size when the window is smaller.
class ViewportFallback : public Gtk::ScrolledWindow {
 public:
  ViewportFallback();
  ~ViewportFallback() override;

  const ViewportLayout& layout() const noexcept { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void apply();

  ViewportLayout layout_;
  ViewportLayout wanted_;
  sigc::connection idle_;
};

}  // namespace app
