#include "app/view/error_pages/floating_bubbles.h"

#include <gdkmm/general.h>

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
  std::uniform_int_distribution<int> pick(0, 2);
  bubbles_.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    bubbles_.push_back({unit(random_), unit(random_), 0.6 + unit(random_) * 1.4, 0.01 + unit(random_) * 0.03,
                        kColors[pick(random_)]});
  }
}

FloatingBubbles::~FloatingBubbles() {
  if (tick_) remove_tick_callback(tick_);
}

void FloatingBubbles::on_map() {
  Gtk::DrawingArea::on_map();
  last_frame_ = 0;
  if (!tick_) tick_ = add_tick_callback(sigc::mem_fun(*this, &FloatingBubbles::on_tick));
}

void FloatingBubbles::on_unmap() {
  if (tick_) remove_tick_callback(tick_);
  tick_ = 0;
  Gtk::DrawingArea::on_unmap();
}

bool FloatingBubbles::on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const gint64 now = clock->get_frame_time();
  const double dt = last_frame_ ? std::min(0.1, (now - last_frame_) / 1e6) : 0.0;
  last_frame_ = now;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (auto& bubble : bubbles_) {
    bubble.y -= bubble.speed * dt;
    if (bubble.y < -0.05) {
      bubble.y = 1.05;
      bubble.x = unit(random_);
    }
  }
  queue_draw();
  return true;
}

bool FloatingBubbles::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  if (background_) {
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

  const double base = kSizeFactor * w;
  for (const auto& bubble : bubbles_) {
    const double side = std::max(3.0, base * bubble.size);
    const double r = ((bubble.color >> 16) & 0xFF) / 255.0;
    const double g = ((bubble.color >> 8) & 0xFF) / 255.0;
    const double b = (bubble.color & 0xFF) / 255.0;
    cr->set_source_rgba(r, g, b, kOpacity / 255.0);
    rounded_rectangle(cr, bubble.x * w - side / 2, bubble.y * h - side / 2, side, side, side * 0.25);
    cr->fill();
  }
  return true;
}

}  // namespace app
