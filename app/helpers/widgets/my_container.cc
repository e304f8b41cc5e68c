/*
 * Turns option structs into CSS strings for shadows and framed boxes. The constructor and
 * set_options() both end in apply(), which styles the inner frame with colour, padding, border and
 * shadow but puts margin and size request on the outer event box. A click arrives through a
 * gesture on that outer box and reaches the caller's action by way of tap(). A card is the same
 * box, built from options trimmed before the base constructor applies them.
 */
#include "app/helpers/widgets/my_container.h"

#include <fmt/format.h>
#include <gdkmm/cursor.h>
#include <gdkmm/display.h>

#include "app/helpers/widgets/my_spacing.h"

namespace app {
namespace {

const char* position_name(MyShadowPosition p) {
  switch (p) {
    case MyShadowPosition::topLeft:
      return "topLeft";
    case MyShadowPosition::top:
      return "top";
    case MyShadowPosition::topRight:
      return "topRight";
    case MyShadowPosition::centerLeft:
      return "centerLeft";
    case MyShadowPosition::center:
      return "center";
    case MyShadowPosition::centerRight:
      return "centerRight";
    case MyShadowPosition::bottomLeft:
      return "bottomLeft";
    case MyShadowPosition::bottom:
      return "bottom";
    case MyShadowPosition::bottomRight:
      return "bottomRight";
  }
  return "bottom";
}

// A whole value that fmt prints as "4" becomes "4.0". Text that already has a point or an exponent
// stays as it is, and so do infinities and NaN.
std::string number(double v) {
  std::string s = fmt::format("{}", v);
  if (s.find_first_of(".e") == std::string::npos && s.find("inf") == std::string::npos &&
      s.find("nan") == std::string::npos) {
    s += ".0";
  }
  return s;
}

// CSS reads four padding values clockwise from the top, hence top, right, bottom, left.
std::string padding_css(const EdgeInsets& p) {
  return "padding: " + css_px(p.top) + " " + css_px(p.right) + " " + css_px(p.bottom) + " " + css_px(p.left) +
         ";";
}

}  // namespace

// Positive y points down. The two side positions also drop by a quarter of the elevation:
// centerLeft at 4 gives {-4, 1}.
Offset MyShadow::offset_for(MyShadowPosition position, double e) {
  switch (position) {
    case MyShadowPosition::topLeft:
      return {-e, -e};
    case MyShadowPosition::top:
      return {0, -e};
    case MyShadowPosition::topRight:
      return {e, -e};
    case MyShadowPosition::centerLeft:
      return {-e, 0.25 * e};
    case MyShadowPosition::center:
      return {0, 0};
    case MyShadowPosition::centerRight:
      return {e, 0.25 * e};
    case MyShadowPosition::bottomLeft:
      return {-e, e};
    case MyShadowPosition::bottom:
      return {0, e};
    case MyShadowPosition::bottomRight:
      return {e, e};
  }
  // Reached only by a value outside the enumerators, which is then treated as bottom.
  return {0, e};
}

// An elevation of 4 at the bottom gives spread 0.5, blur 8 and offset {0, 4}. The colour stays
// unset, so css() falls back to the theme's.
MyShadow MyShadow::make(double elevation, MyShadowPosition position, int alpha) {
  MyShadow s;
  s.alpha = alpha;
  s.elevation = elevation;
  s.spread_radius = elevation * 0.125;
  s.blur_radius = elevation * 2;
  s.offset = offset_for(position, elevation);
  s.position = position;
  return s;
}

std::string MyShadow::to_string() const {
  return fmt::format(
      "MyShadow(alpha: {}, elevation: {}, spreadRadius: {}, blurRadius: {}, offset: Offset({}, {}), "
      "position: MyShadowPosition.{}, color: {}, darkShadow: {})",
      alpha, number(elevation), number(spread_radius), number(blur_radius), number(offset.x),
      number(offset.y), position_name(position), color ? *color : std::string("null"),
      dark_shadow ? "true" : "false");
}

// The order is fixed by box-shadow: x, y, blur, spread, then colour. "@kit_shadow" is a named
// colour that GTK looks up when it draws. `dark_shadow` has no effect here; it shows only in
// to_string().
std::string MyShadow::css() const {
  const CssColor base = color ? *color : CssColor("@kit_shadow");
  return css_px(offset.x) + " " + css_px(offset.y) + " " + css_px(blur_radius) + " " + css_px(spread_radius) +
         " " + css_alpha(base, alpha);
}

MyContainer::MyContainer(Gtk::Widget* child, MyContainerOptions options, const char* frame_class)
    : options_(std::move(options)) {
  // A tap target gets a window of its own for the hand cursor.
  set_visible_window(static_cast<bool>(options_.on_tap));
  add_style_class(frame_, frame_class);
  // An event box holds a single child, so the frame takes that place and the caller's widget goes
  // inside the frame.
  add(frame_);
  frame_.show();
  if (child) set_child(*child);
  press_ = Gtk::GestureMultiPress::create(*this);
  press_->set_button(GDK_BUTTON_PRIMARY);
  press_->signal_released().connect([this](int, double x, double y) {
    // Coordinates are relative to the box, and a release outside it does not count as a tap. The
    // far edges are exclusive: in a box 100 wide, x = 99 taps and x = 100 does not.
    if (x >= 0 && y >= 0 && x < get_allocated_width() && y < get_allocated_height()) tap();
  });
  // The box has no window to carry a cursor before it is realized.
  signal_realize().connect([this] {
    if (options_.on_tap && get_visible_window()) {
      get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
    }
  });
  apply();
}

void MyContainer::set_child(Gtk::Widget& child) {
  // get_children() returns a vector of its own, so removing children does not disturb the loop.
  for (auto* old : frame_.get_children()) frame_.remove(*old);
  frame_.pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
  if (options_.alignment) {
    child.set_halign(*options_.alignment);
    child.set_valign(*options_.alignment);
  }
}

void MyContainer::set_options(MyContainerOptions options) {
  options_ = std::move(options);
  apply();
}

// Returns whether there was an action to run.
bool MyContainer::tap() {
  if (!options_.on_tap) return false;
  options_.on_tap();
  return true;
}

void MyContainer::apply() {
  std::string css;
  const double radius = options_.shape == MyShape::circle ? 0 : options_.border_radius_all;
  // A radius larger than the box is scaled down to fit, so a square becomes a circle and an oblong
  // gets half-round ends.
  css +=
      options_.shape == MyShape::circle ? "border-radius: 9999px;" : "border-radius: " + css_px(radius) + ";";
  css += padding_css(options_.padding ? *options_.padding : EdgeInsets::all(options_.padding_all));
  css += "background-color: " + (options_.color ? *options_.color : CssColor("@kit_card")) + ";";
  // A full border value wins over `bordered`, and `border_color` counts only together with
  // `bordered`.
  if (options_.border) {
    css += "border: " + *options_.border + ";";
  } else if (options_.bordered) {
    css += "border: 1px solid " +
           (options_.border_color ? *options_.border_color : CssColor("@kit_divider")) + ";";
  } else {
    css += "border: none;";
  }
  if (options_.shadow) css += "box-shadow: " + options_.shadow->css() + ";";
  set_widget_css(frame_, css);
  // Margins are written even when none are given, so that zeros clear those of earlier options.
  MySpacing::apply_margin(*this, options_.margin ? *options_.margin : EdgeInsets{});
  // -1 leaves the dimension to the content. Fractions are cut, not rounded: 120.9 asks for 120.
  set_size_request(options_.width ? static_cast<int>(*options_.width) : -1,
                   options_.height ? static_cast<int>(*options_.height) : -1);
  set_style_class(frame_, "my-tappable", static_cast<bool>(options_.on_tap));
}

MyCard::MyCard(Gtk::Widget* child, MyContainerOptions options)
    : MyContainer(
          child,
          [&] {
            options.margin.reset();
            options.shape = MyShape::rectangle;
            options.width.reset();
            options.alignment.reset();
            // The container default stands for "not chosen" and is swapped for the card radius. A
            // caller who passes that same number explicitly gets the card radius too.
            if (options.border_radius_all == kMyConstant.container_radius) {
              options.border_radius_all = kMyConstant.card_radius;
            }
            return std::move(options);
          }(),
          "my-card") {}

}  // namespace app
