// A picture of the preview: scaled to fit and centred, turned by quarter
// turns, zoomed (wheel, 0.5x to 6x of the fitted size) and panned by
// dragging. The picture is decoded on a worker thread and at most 4096
// pixels on its longer side, so a huge or hostile image neither stalls the
// window nor exhausts memory.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"

namespace app {

inline constexpr double kPictureMinZoom = 0.5;
inline constexpr double kPictureMaxZoom = 6.0;
inline constexpr int kPictureMaxSide = 4096;

class PicturePreview : public Gtk::DrawingArea {
 public:
  // `on_failed` runs when the bytes cannot be drawn.
  PicturePreview(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::function<void()> on_failed);
  ~PicturePreview() override;

  void set_quarter_turns(int turns);
  int quarter_turns() const noexcept { return turns_; }
  void set_zoom(double zoom);
  double zoom() const noexcept { return zoom_; }
  bool decoded() const { return static_cast<bool>(pixbuf_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;

 private:
  Task<void> decode(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

  std::function<void()> on_failed_;
  Glib::RefPtr<Gdk::Pixbuf> pixbuf_;
  int turns_ = 0;
  double zoom_ = 1.0;
  double pan_x_ = 0, pan_y_ = 0;
  std::optional<std::pair<double, double>> drag_from_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
