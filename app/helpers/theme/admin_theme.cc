/*
 * Supplies fixed light and dark palettes for the parts of the frame and bundles them by mode. Each
 * palette is a function-local static, built on first use and returned by reference; for_mode()
 * copies four of them into one AdminTheme. The palettes are filled by position, and every field is
 * a ThemeColor, so a swapped pair would still compile: keep the values in the order of the
 * struct's fields.
 */
#include "app/helpers/theme/admin_theme.h"

#include <fmt/format.h>

namespace app {

// Example: 0x331E88E5 has alpha 0x33 = 51, and 51 / 255 = 0.2, so it gives
// "rgba(30,136,229,0.200)". The same colour at alpha 255 gives "#1E88E5".
std::string ThemeColor::css() const {
  if (alpha == 255) return fmt::format("#{:02X}{:02X}{:02X}", red, green, blue);
  return fmt::format("rgba({},{},{},{:.3f})", red, green, blue, alpha / 255.0);
}

const ContentTheme& ContentTheme::light() {
  static const ContentTheme theme{
      ThemeColor::rgb(0xFAFBFE), ThemeColor::rgb(0x313A46), ThemeColor::rgb(0x1E88E5),
      ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0x4A6078), ThemeColor::rgb(0x2E7D32),
      ThemeColor::rgb(0xDC3545), ThemeColor::rgb(0xFFB74D), ThemeColor::rgb(0x64B5F6),
      ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0xE8ECF1), ThemeColor::rgb(0x6C757D)};
  return theme;
}

// Differs from light() in background, on_background, card_background, border and title; the seven
// colours from primary to info are the same in both and need changing together.
const ContentTheme& ContentTheme::dark() {
  static const ContentTheme theme{
      ThemeColor::rgb(0x343A40), ThemeColor::rgb(0xF1F1F2), ThemeColor::rgb(0x1E88E5),
      ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0x4A6078), ThemeColor::rgb(0x2E7D32),
      ThemeColor::rgb(0xDC3545), ThemeColor::rgb(0xFFB74D), ThemeColor::rgb(0x64B5F6),
      ThemeColor::rgb(0x37404A), ThemeColor::rgb(0x464F5B), ThemeColor::rgb(0xAAB8C5)};
  return theme;
}

const LeftBarTheme& LeftBarTheme::light() {
  // The active item's background is its own colour at alpha 0x33, about 20 percent, so the bar
  // shows through; the dark palette uses an opaque one.
  static const LeftBarTheme theme{ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0x313A46),
                                  ThemeColor::rgb(0x6C757D), ThemeColor::rgb(0x1E88E5),
                                  ThemeColor::argb(0x331E88E5)};
  return theme;
}

const LeftBarTheme& LeftBarTheme::dark() {
  static const LeftBarTheme theme{ThemeColor::rgb(0x282C32), ThemeColor::rgb(0xDCDCDC),
                                  ThemeColor::rgb(0x879BAF), ThemeColor::rgb(0xA5D6FF),
                                  ThemeColor::rgb(0x1E88E5)};
  return theme;
}

const TopBarTheme& TopBarTheme::light() {
  static const TopBarTheme theme{ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0x313A46)};
  return theme;
}

const TopBarTheme& TopBarTheme::dark() {
  static const TopBarTheme theme{ThemeColor::rgb(0x2C3036), ThemeColor::rgb(0xDCDCDC)};
  return theme;
}

const RightBarTheme& RightBarTheme::light() {
  // The switch border has alpha 0x77 = 119, about 47 percent; the dark palette has the same blue,
  // opaque.
  static const RightBarTheme theme{ThemeColor::rgb(0xFFFFFF), ThemeColor::rgb(0xDEE2E6),
                                   ThemeColor::argb(0x773A86FF)};
  return theme;
}

const RightBarTheme& RightBarTheme::dark() {
  static const RightBarTheme theme{ThemeColor::rgb(0x444D57), ThemeColor::rgb(0x515A65),
                                   ThemeColor::rgb(0x3A86FF)};
  return theme;
}

AdminTheme AdminTheme::for_mode(ThemeMode mode) {
  // effective_mode() turns system into light, so the desktop's own preference plays no part here.
  if (effective_mode(mode) == ThemeMode::dark) {
    return {LeftBarTheme::dark(), RightBarTheme::dark(), TopBarTheme::dark(), ContentTheme::dark()};
  }
  return {LeftBarTheme::light(), RightBarTheme::light(), TopBarTheme::light(), ContentTheme::light()};
}

}  // namespace app
