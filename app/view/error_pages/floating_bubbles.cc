/*
 * Animates coloured squares drifting up over a darkened background. Positions are kept as
 * fractions of the widget's size; a timer moves them, and place_of turns them into whole device
 * pixels. Drawing copies from two cached surfaces, the backdrop and a strip with one cell per
 * bubble, which place_all drops after a change of size or scale and on_draw paints again. The
 * timer runs only while the widget is mapped and its window is not minimised.
 */
#include "app/view/error_pages/floating_bubbles.h"

#include <gdkmm/general.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>

#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

// Green, red and light-green accent of the standard palette.
constexpr std::uint32_t kColors[] = {0x4CAF50, 0xF44336, 0xB2FF59};

}  // namespace

FloatingBubbles::FloatingBubbles(Glib::RefPtr<Gdk::Pixbuf> background)
    : background_(std::move(background)), random_(std::random_device{}()) {
  set_hexpand(true);
  set_vexpand(true);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Both bounds are inclusive and index kColors, so they must change together with the number of
  // colours.
  std::uniform_int_distribution<int> pick(0, 2);
  bubbles_.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    // The third value is the speed in widget heights per second, from 0.01 up to 0.04. At 0.025 a
    // bubble needs 40 seconds to climb the full height.
    bubbles_.push_back({unit(random_), unit(random_), 0.01 + unit(random_) * 0.03, kColors[pick(random_)]});
  }
}

FloatingBubbles::~FloatingBubbles() {
  step_.disconnect();
  window_state_.disconnect();
}

void FloatingBubbles::on_map() {
  Gtk::DrawingArea::on_map();
  window_state_.disconnect();
  iconified_ = false;
  // The window is looked up on mapping, when the widget is sure to sit in one. Its present state
  // is read directly because the signal reports only later changes.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (auto gdk_window = window->get_window())
      iconified_ = (gdk_window->get_state() & Gdk::WINDOW_STATE_ICONIFIED) != 0;
    window_state_ = window->signal_window_state_event().connect(
        [this](GdkEventWindowState* event) {
          iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
          run_while_seen();
          // Returning false lets the window's other handlers see the event too.
          return false;
        },
        false);
  }
  run_while_seen();
}

void FloatingBubbles::on_unmap() {
  window_state_.disconnect();
  step_.disconnect();
  Gtk::DrawingArea::on_unmap();
}

void FloatingBubbles::on_size_allocate(Gtk::Allocation& allocation) {
  // The comparison must come before the base call, which stores the new allocation and would make
  // the sizes equal.
  const bool resized =
      allocation.get_width() != get_allocated_width() || allocation.get_height() != get_allocated_height();
  Gtk::DrawingArea::on_size_allocate(allocation);
  if (resized || places_.size() != bubbles_.size()) place_all();
}

// Can be called repeatedly: a running timer is left alone. The clock is reset on starting, so time
// spent hidden does not turn into a jump.
void FloatingBubbles::run_while_seen() {
  const bool seen = get_mapped() && !iconified_;
  if (seen && !step_.connected()) {
    last_step_ = std::chrono::steady_clock::now();
    step_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &FloatingBubbles::step),
                                           static_cast<unsigned>(kStep.count()));
    queue_draw();
  } else if (!seen) {
    step_.disconnect();
  }
}

double FloatingBubbles::side_of(const Bubble& bubble) const {
  static_cast<void>(bubble);  // every bubble has the same size
  return std::max(3.0, kSizeFactor * get_allocated_width());
}

// Rounds up and adds a pixel on each side for soft edges: a side of 10.2 gives 13. The margin
// matches the extra 1 in place_of and the offset in paint_sprites.
int FloatingBubbles::extent_of(const Bubble& bubble) const {
  return static_cast<int>(std::ceil(side_of(bubble))) + 2;
}

// The corner is snapped to a device pixel so the sprite is copied without blurring. With width
// 1000, x 0.5 and side 20, half is 11 and the result is 489, or 978 at scale 2.
FloatingBubbles::Place FloatingBubbles::place_of(const Bubble& bubble) const {
  const double half = side_of(bubble) / 2 + 1;
  return {static_cast<int>(std::floor((bubble.x * get_allocated_width() - half) * scale_)),
          static_cast<int>(std::floor((bubble.y * get_allocated_height() - half) * scale_))};
}

void FloatingBubbles::place_all() {
  // Everything is painted anew after a resize or a change of scale.
  backdrop_.clear();
  sprites_.clear();
  scale_ = std::max(1, get_scale_factor());
  places_.clear();
  for (const auto& bubble : bubbles_) places_.push_back(place_of(bubble));
}

bool FloatingBubbles::step() {
  const auto now = std::chrono::steady_clock::now();
  // A late timer call counts as at most half a second, so after a 3 second stall the fastest
  // bubble moves 0.02 of the height instead of 0.12.
  const double dt = std::min(0.5, std::chrono::duration<double>(now - last_step_).count());
  last_step_ = now;
  if (places_.size() != bubbles_.size()) place_all();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  bool moved = false;
  for (std::size_t i = 0; i < bubbles_.size(); ++i) {
    Bubble& bubble = bubbles_[i];
    bubble.y -= bubble.speed * dt;
    if (bubble.y < -0.05) {
      bubble.y = 1.05;
      bubble.x = unit(random_);
    }
    const Place place = place_of(bubble);
    // Slow bubbles often stay on the same device pixel between steps; when none has changed place,
    // the redraw is skipped.
    moved = moved || place != places_[i];
    places_[i] = place;
  }
  // The whole page at once: with everything copied from surfaces beside the
  // window, one plain redraw costs less than clipping to a hundred places.
  if (moved) queue_draw();
  return true;
}

void FloatingBubbles::paint_backdrop(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  if (background_) {
    // The larger ratio makes the picture cover the area, cropping the excess evenly. A 1600 by 900
    // picture in 800 by 600 has ratios 0.5 and 0.667; it is drawn about 1067 wide and shifted left
    // by 133.
    const double scale = std::max(w / background_->get_width(), h / background_->get_height());
    cr->save();
    cr->translate((w - background_->get_width() * scale) / 2, (h - background_->get_height() * scale) / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, background_, 0, 0);
    cr->paint();
    cr->restore();
  } else {
    // Without the picture: a deep blue, so the veil still reads as a scene.
    auto gradient = Cairo::LinearGradient::create(0, 0, w, h);
    gradient->add_color_stop_rgb(0, 0.08, 0.24, 0.45);
    gradient->add_color_stop_rgb(1, 0.05, 0.45, 0.55);
    cr->set_source(gradient);
    cr->paint();
  }
  cr->set_source_rgba(0, 0, 0, 0.6);
  cr->paint();
}

void FloatingBubbles::paint_sprites() {
  cell_ = 0;
  // All cells take the largest extent, so cell i starts at i times cell_ and no square reaches
  // into its neighbour.
  for (const auto& bubble : bubbles_) cell_ = std::max(cell_, extent_of(bubble));
  sprites_ = get_window()->create_similar_surface(
      Cairo::CONTENT_COLOR_ALPHA, std::max(1, cell_ * static_cast<int>(bubbles_.size())), cell_);
  auto cr = Cairo::Context::create(sprites_);
  for (std::size_t i = 0; i < bubbles_.size(); ++i) {
    const Bubble& bubble = bubbles_[i];
    const double side = side_of(bubble);
    const double r = ((bubble.color >> 16) & 0xFF) / 255.0;
    const double g = ((bubble.color >> 8) & 0xFF) / 255.0;
    const double b = (bubble.color & 0xFF) / 255.0;
    cr->set_source_rgba(r, g, b, kOpacity / 255.0);
    rounded_rectangle(cr, static_cast<double>(i) * cell_ + 1, 1, side, side, side * 0.25);
    cr->fill();
  }
}

bool FloatingBubbles::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // The scale is checked here as well because it can change without a new size, for example when
  // the window moves to another monitor.
  if (scale_ != std::max(1, get_scale_factor()) || places_.size() != bubbles_.size()) place_all();
  // Both surfaces are made and dropped together, so testing the backdrop also covers the sprites.
  if (!backdrop_ && get_window() && w > 0 && h > 0) {
    backdrop_ =
        get_window()->create_similar_surface(Cairo::CONTENT_COLOR, static_cast<int>(w), static_cast<int>(h));
    paint_backdrop(Cairo::Context::create(backdrop_), w, h);
    paint_sprites();
  }
  if (!backdrop_) {
    paint_backdrop(cr, w, h);
    return true;
  }
  cr->set_source(backdrop_, 0, 0);
  cr->paint();

  // Only the squares inside the area being repainted, each copied whole
  // from its cell.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cr->get_clip_extents(x1, y1, x2, y2);
  for (std::size_t i = 0; i < bubbles_.size(); ++i) {
    const double extent = extent_of(bubbles_[i]);
    const double left = static_cast<double>(places_[i].x) / scale_;
    const double top = static_cast<double>(places_[i].y) / scale_;
    if (left > x2 || top > y2 || left + extent < x1 || top + extent < y1) continue;
    // The strip is shifted so that cell i lands on the bubble's place: with cell_ 14, i 3 and left
    // 200 its origin is at 158, and 158 plus 42 is 200. The rectangle then keeps the other cells
    // out.
    cr->set_source(sprites_, left - static_cast<double>(i) * cell_, top);
    cr->rectangle(left, top, extent, extent);
    cr->fill();
  }
  return true;
}

}  // namespace app
