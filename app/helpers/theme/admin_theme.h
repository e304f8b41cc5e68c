// The frame's palettes for the light and dark modes, and the style constants
// every screen shares. The same colours are defined by name in the style
// sheets assets/theme/light.css and dark.css (which the views draw with);
// these values are for code that paints by hand and for checking the sheets.
#pragma once

#include <cstdint>
#include <string>

#include "app/helpers/services/storage/theme_settings.h"

namespace app {

// A colour with its alpha; written #RRGGBB when opaque, else as CSS rgba().
struct ThemeColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  // 0xRRGGBB, opaque.
  static constexpr ThemeColor rgb(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), 255};
  }
  // 0xAARRGGBB, alpha first as the palettes give translucent colours.
  static constexpr ThemeColor argb(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 24)};
  }
  constexpr ThemeColor with_alpha(std::uint8_t a) const { return {red, green, blue, a}; }

  std::string css() const;
  friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

// Colours of screen content.
struct ContentTheme {
  ThemeColor background;
  ThemeColor on_background;
  ThemeColor primary;
  ThemeColor on_primary;
  ThemeColor secondary;
  ThemeColor success;
  ThemeColor danger;
  ThemeColor warning;
  ThemeColor info;
  ThemeColor card_background;
  ThemeColor border;
  ThemeColor title;

  static const ContentTheme& light();
  static const ContentTheme& dark();
};

struct LeftBarTheme {
  ThemeColor background;
  ThemeColor on_background;
  ThemeColor label_color;
  ThemeColor active_item_color;
  ThemeColor active_item_background;

  static const LeftBarTheme& light();
  static const LeftBarTheme& dark();
};

struct TopBarTheme {
  ThemeColor background;  // drawn at alpha 246
  ThemeColor on_background;

  static const TopBarTheme& light();
  static const TopBarTheme& dark();
};

struct RightBarTheme {
  ThemeColor background;
  ThemeColor on_background;
  ThemeColor active_switch_border_color;

  static const RightBarTheme& light();
  static const RightBarTheme& dark();
};

struct AdminTheme {
  LeftBarTheme left_bar;
  RightBarTheme right_bar;
  TopBarTheme top_bar;
  ContentTheme content;

  // The dark palettes for the dark mode; the light ones otherwise.
  static AdminTheme for_mode(ThemeMode mode);
};

// The accent of the component themes.
inline constexpr ThemeColor kPrimaryColor = ThemeColor::rgb(0x1E88E5);

namespace app_style {
inline constexpr int kButtonRadius = 4;
inline constexpr int kCardRadius = 4;
inline constexpr int kContainerRadius = 4;
// The gap the frame leaves above and below a screen's content.
inline constexpr int kPageSpacing = 24;
}  // namespace app_style

// The mode that decides the colours: only dark is dark. A stored "system"
// (which the interface itself never stores) gives light everywhere, so the
// component theme and the frame's palettes never disagree.
inline ThemeMode effective_mode(ThemeMode mode) {
  return mode == ThemeMode::dark ? ThemeMode::dark : ThemeMode::light;
}

}  // namespace app
