/*
 * Paints a two-state control with Cairo and turns a primary-button click into a request to its
 * owner. The released gesture runs toggle(), which reports the wanted value and changes nothing
 * here; the picture changes once set_value() stores a different one and queues a redraw. on_draw()
 * takes the value and the geometry from options_ alone.
 */
#include "app/helpers/widgets/custom_switch.h"

#include <gdkmm/cursor.h>
#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/widgets/kit_css.h"

namespace app {
namespace {

// The radius is cut to half the shorter side, so the corner arcs never overlap. They run clockwise
// from the top right, and cairo joins them with the straight sides.
void rounded_rect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace

CustomSwitch::CustomSwitch(CustomSwitchOptions options) : options_(std::move(options)) {
  add_style_class(*this, "custom-switch");
  set_size_request(static_cast<int>(std::ceil(options_.width)), static_cast<int>(std::ceil(options_.height)));
  // on_draw() paints at the configured size from the top left corner, whatever the allocation, so
  // the switch must not be stretched.
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  press_ = Gtk::GestureMultiPress::create(*this);
  press_->set_button(GDK_BUTTON_PRIMARY);
  press_->signal_released().connect([this](int, double, double) { toggle(); });
  signal_realize().connect(
      [this] { get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer")); });
}

void CustomSwitch::set_value(bool value) {
  if (options_.value == value) return;
  options_.value = value;
  queue_draw();
}

void CustomSwitch::toggle() {
  // Copied: the owner may rebuild (and so destroy) this switch.
  if (auto changed = options_.on_changed) changed(!options_.value);
}

bool CustomSwitch::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = options_.width;
  const double h = options_.height;
  const bool on = options_.value;
  const Gdk::RGBA track = on ? lookup_color(*this, "kit_primary", Gdk::RGBA("#1E88E5"))
                             : lookup_color(*this, "kit_switch_off_track", Gdk::RGBA("#ECEFF1"));
  const Gdk::RGBA thumb = on ? lookup_color(*this, "kit_on_primary", Gdk::RGBA("#FFFFFF"))
                             : lookup_color(*this, "kit_switch_off_thumb", Gdk::RGBA("#5F6B7A"));
  const Gdk::RGBA border = on ? lookup_color(*this, "kit_switch_active_border", Gdk::RGBA("#1E88E5"))
                              : lookup_color(*this, "kit_switch_off_thumb", Gdk::RGBA("#5F6B7A"));

  // The inset is half the line width, so the border's outer edge meets the widget's bounds instead
  // of being clipped.
  rounded_rect(cr, 0.3, 0.3, w - 0.6, h - 0.6, h / 2);
  Gdk::Cairo::set_source_rgba(cr, track);
  cr->fill_preserve();
  cr->set_line_width(0.6);
  Gdk::Cairo::set_source_rgba(cr, border);
  cr->stroke();

  const double d = options_.thumb_size;
  // With the default sizes the centre is at 4 + 11 = 15 when off and at 56 - 4 - 11 = 41 when on.
  const double cx = on ? w - options_.padding - d / 2 : options_.padding + d / 2;
  cr->arc(cx, h / 2, d / 2, 0, 2 * M_PI);
  Gdk::Cairo::set_source_rgba(cr, thumb);
  cr->fill();
  return true;
}

}  // namespace app
