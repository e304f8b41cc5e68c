/*
 * Builds a button's look as a GTK style sheet from its options and runs its action on a click.
 * Hover, press and disabled looks are CSS state rules, so GTK switches between them without the
 * sheet being rebuilt. The constructor and set_options() both go through apply(), which installs
 * the sheet, layout and sensitivity together. A button without an action is insensitive.
 */
#include "app/helpers/widgets/my_button.h"

#include <gdkmm/cursor.h>

namespace app {
namespace {

std::string shadow(double elevation, const CssColor& color) {
  if (elevation <= 0) return "none";
  // One soft shadow below the button, growing with the elevation.
  return "0 " + css_px(elevation * 0.5) + " " + css_px(elevation * 1.5) + " " + css_alpha(color, 110);
}

std::string padding_css(const std::optional<EdgeInsets>& p) {
  // Without a value no padding is declared, so whatever padding applies from other style rules
  // stays in force.
  if (!p) return "";
  return "padding: " + css_px(p->top) + " " + css_px(p->right) + " " + css_px(p->bottom) + " " +
         css_px(p->left) + ";";
}

}  // namespace

double MyButton::elevation_for(double elevation, bool disabled, bool pressed, bool hovered) {
  // The order matters because states overlap: a pressed button is usually hovered too, and
  // disabled overrides both. For an elevation of 4 the results are 0, 8, 6 and 4.
  if (disabled) return 0;
  if (pressed) return 2 * elevation;
  if (hovered) return 1.5 * elevation;
  return elevation;
}

// The rules have equal weight for each state, so later ones win. :active must follow :hover, since
// a pressed button normally matches both, and :disabled comes last.
std::string MyButton::style_sheet(const MyButtonOptions& o) {
  // A given style replaces the whole sheet, so the colour, padding, radius and elevation options
  // then have no effect.
  if (o.style) return *o.style;
  const CssColor bg = o.background_color ? *o.background_color : CssColor("@kit_primary");
  const std::string radius = "border-radius: " + css_px(o.border_radius_all) + ";";
  const std::string pad = padding_css(o.padding);
  std::string s;
  switch (o.type) {
    case MyButtonType::outlined: {
      // Hover and disabled tints derive from the border colour, whereas the press tint derives
      // from the background colour, so a separate border colour affects only the first two.
      const CssColor border = o.border_color ? *o.border_color : bg;
      const CssColor press = o.splash_color ? *o.splash_color : css_alpha(bg, 40);
      s += "button {" + radius + pad +
           "background-image: none; background-color: transparent; border: " + css_px(o.border_width) +
           " solid " + border + "; box-shadow: none; min-height: 0; min-width: 0;}";
      s += "button:hover { background-color: " + css_alpha(border, 20) + ";}";
      s += "button:active { background-color: " + press + ";}";
      s += "button:disabled { border-color: " + css_alpha(border, 100) + ";}";
      break;
    }
    case MyButtonType::elevated: {
      const CssColor shade = o.shadow_color ? *o.shadow_color : bg;
      const CssColor press = o.splash_color ? *o.splash_color : css_alpha("@kit_on_primary", 36);
      s += "button {" + radius + pad + "background-image: none; background-color: " + bg +
           "; border: none; min-height: 0; min-width: 0; color: @kit_on_primary; box-shadow: " +
           shadow(elevation_for(o.elevation, false, false, false), shade) + ";}";
      s += "button:hover { box-shadow: " + shadow(elevation_for(o.elevation, false, false, true), shade) +
           ";}";
      // The press colour is laid over the button as a background image, which CSS paints above the
      // background colour. A translucent splash therefore tints the button instead of replacing
      // its fill.
      s += "button:active { background-image: image(" + press +
           "); box-shadow: " + shadow(elevation_for(o.elevation, false, true, false), shade) + ";}";
      s += "button:disabled { background-color: " + css_alpha(bg, 100) + "; box-shadow: none;}";
      break;
    }
    case MyButtonType::text: {
      s += "button {" + radius + pad +
           "background-image: none; background-color: transparent; border: none; box-shadow: none; "
           "min-height: 0; min-width: 0;}";
      if (o.splash_color) {
        s += "button:active { background-color: " + *o.splash_color + ";}";
      } else {
        // No splash at all: pressing and hovering leave the button as it is.
        s += "button:hover, button:active { background-color: transparent;}";
      }
      break;
    }
  }
  return s;
}

MyButton::MyButton(Gtk::Widget* child, MyButtonOptions options) : options_(std::move(options)) {
  add_style_class(*this, "my-button");
  if (child) {
    add(*child);
    child->show();
  }
  // The event window exists only once the button is realized, so the cursor is set there, and
  // again each time it is realized anew.
  signal_realize().connect([this] {
    if (auto w = get_event_window()) w->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  });
  apply();
}

void MyButton::set_options(MyButtonOptions options) {
  options_ = std::move(options);
  apply();
}

// The style sheet does not depend on the action, so only sensitivity is updated here. An empty
// function disables the button.
void MyButton::set_on_pressed(std::function<void()> on_pressed) {
  options_.on_pressed = std::move(on_pressed);
  set_sensitive(static_cast<bool>(options_.on_pressed));
}

void MyButton::apply() {
  auto context = get_style_context();
  // The type may have changed since the last call, so every kind is removed before the current one
  // is added.
  for (const char* kind : {"my-button-outlined", "my-button-elevated", "my-button-text"})
    context->remove_class(kind);
  context->add_class(options_.type == MyButtonType::outlined   ? "my-button-outlined"
                     : options_.type == MyButtonType::elevated ? "my-button-elevated"
                                                               : "my-button-text");
  set_widget_style_sheet(*this, style_sheet(options_));
  set_hexpand(options_.block);
  // A button that is not a block keeps its present alignment, so one chosen by the caller survives
  // this call.
  set_halign(options_.block ? Gtk::ALIGN_FILL : get_halign());
  set_sensitive(static_cast<bool>(options_.on_pressed));
}

void MyButton::on_clicked() {
  Gtk::Button::on_clicked();
  // Copied: the action may replace this button's options or destroy it.
  if (auto action = options_.on_pressed) action();
}

}  // namespace app
