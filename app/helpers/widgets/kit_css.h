// Style helpers of the kit. The shared look lives in assets/theme/kit.css
// (classes and the kit's named colours); what varies per instance (a
// caller's corner radius, padding or colour) goes into a small style sheet of
// that one widget, which applies to it alone and not to its children.
//
// Colours are CSS colour expressions, so callers can name the kit's colours
// ("@kit_primary", "alpha(@kit_on_surface, 0.6)") as well as fixed ones
// ("#DC3545") and follow the light and dark themes.
#pragma once

#include <gdkmm/rgba.h>
#include <gtkmm/container.h>
#include <gtkmm/widget.h>

#include <memory>
#include <string>
#include <string_view>

namespace app {

using CssColor = std::string;

namespace kit_color {
inline constexpr std::string_view primary = "@kit_primary";
inline constexpr std::string_view on_primary = "@kit_on_primary";
inline constexpr std::string_view surface = "@kit_surface";
inline constexpr std::string_view on_surface = "@kit_on_surface";
inline constexpr std::string_view card = "@kit_card";
inline constexpr std::string_view divider = "@kit_divider";
inline constexpr std::string_view red = "#DC3545";
inline constexpr std::string_view blue = "#1E88E5";
inline constexpr std::string_view white = "#FFFFFF";
}  // namespace kit_color

// `color` at alpha a/255 (the way the theme tables give alphas).
CssColor css_alpha(std::string_view color, int alpha255);

// Replaces this widget's own declarations (one rule for the widget itself,
// e.g. "border-radius: 8px; padding: 12px;"). An empty text removes them.
void set_widget_css(Gtk::Widget& widget, const std::string& declarations);
// The same with a full style sheet whose selectors may name the widget's
// CSS nodes (":hover", "button:active" ...).
void set_widget_style_sheet(Gtk::Widget& widget, const std::string& sheet);

// A named colour of the widget's style (a kit colour from kit.css, or one of
// the GTK theme's), else `fallback`.
Gdk::RGBA lookup_color(Gtk::Widget& widget, const std::string& name, const Gdk::RGBA& fallback);

// "12px" with at most three decimals.
std::string css_px(double value);

// Whether `widget` is a child of `container`, without touching `widget` (a
// widget the caller owned may already be gone).
bool contains_child(Gtk::Container& container, const Gtk::Widget* widget);

// Destroys a widget on a later main-loop turn: for widgets whose own signal
// handler may still be running when their owner lets them go.
void delete_later(std::unique_ptr<Gtk::Widget> widget);
// Destroys now every widget still waiting for its later turn. The
// application's end calls it: a dialog's content and the calls its
// controller awaits must not outlive the services they were built on, and a
// reply dispatched before the idle turn would otherwise resume them.
void delete_pending_widgets();
template <typename T>
void delete_later(std::unique_ptr<T> widget) {
  delete_later(std::unique_ptr<Gtk::Widget>(std::move(widget)));
}

void add_style_class(Gtk::Widget& widget, const std::string& name);
void set_style_class(Gtk::Widget& widget, const std::string& name, bool on);

}  // namespace app
