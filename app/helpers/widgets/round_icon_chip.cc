/*
 * Builds a round button whose look comes from one colour and one size, with a stack of icon and
 * spinner as its face. set_busy() flips the stack and the press handler together. The handler is
 * restored from options_, so that copy must stay intact.
 */
#include "app/helpers/widgets/round_icon_chip.h"

#include "app/helpers/widgets/kit_css.h"

namespace app {

// The radius is half the side, which makes the circle: size 36 gives sides of 36 and a radius of
// 18. Hover and press raise only the background's alpha, from 26 to 46 and 66.
std::string RoundIconChip::style_for(const std::string& color, int size) {
  const std::string side = css_px(size);
  return "button { border-radius: " + css_px(size / 2.0) + "; padding: 0; min-width: " + side +
         "; min-height: " + side +
         "; border: none; box-shadow: none; background-image: none; background-color: " +
         css_alpha(color, 26) + "; color: " + color + ";}" +
         "button:hover { background-color: " + css_alpha(color, 46) + ";}" +
         "button:active { background-color: " + css_alpha(color, 66) + ";}";
}

RoundIconChip::RoundIconChip(RoundIconChipOptions options) : options_(std::move(options)) {
  MyButtonOptions look;
  look.type = MyButtonType::text;
  // Copied, not moved: set_busy(false) needs it again.
  look.on_pressed = options_.on_pressed;
  look.style = style_for(options_.color, options_.size);
  set_options(look);
  set_size_request(options_.size, options_.size);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  icon_.set_from_icon_name(options_.icon, Gtk::ICON_SIZE_BUTTON);
  icon_.set_pixel_size(options_.icon_size);
  ring_.set_size_request(options_.ring_size, options_.ring_size);
  set_widget_css(ring_, "color: " + options_.color + ";");
  face_.add(icon_, "icon");
  face_.add(ring_, "ring");
  face_.set_halign(Gtk::ALIGN_CENTER);
  face_.set_valign(Gtk::ALIGN_CENTER);
  // A Gtk::Stack switches only to a visible child, so the pages are shown before one is chosen.
  face_.show_all();
  face_.set_visible_child(icon_);
  add(face_);
  const std::string tip = options_.tooltip.resolve();
  if (!tip.empty()) set_tooltip_text(tip);
}

void RoundIconChip::set_busy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  if (busy) {
    ring_.start();
    face_.set_visible_child(ring_);
    MyButton::set_on_pressed({});
  } else {
    ring_.stop();
    face_.set_visible_child(icon_);
    MyButton::set_on_pressed(options_.on_pressed);
  }
}

}  // namespace app
