// The application's styles on the screen: the kit's sheet (assets/theme/
// kit.css, when shipped), the light theme (assets/theme/light.css: the
// frame's rules and the light palette) and, in the dark mode, the dark theme
// (assets/theme/dark.css: the dark palette and the rules that differ) above
// it, with the toolkit's own widgets in their dark variant. The sheets are
// read once, off the UI thread, and switched without reading again.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/helpers/services/storage/theme_settings.h"

namespace app {

class AppNotifier;
class ThemeCustomizer;

struct ThemeSheets {
  std::optional<std::string> kit;
  std::optional<std::string> light;
  std::optional<std::string> dark;

  // Reads the three files of `theme_dir`; a missing or unreadable one is
  // left out (and logged, except the optional kit sheet).
  static Task<ThemeSheets> read(std::filesystem::path theme_dir);
};

class ThemeStyle {
 public:
  // A sheet that does not parse is logged; what of it parsed still applies.
  explicit ThemeStyle(const ThemeSheets& sheets,
                      Glib::RefPtr<Gdk::Screen> screen = Gdk::Screen::get_default());
  ~ThemeStyle();
  ThemeStyle(const ThemeStyle&) = delete;
  ThemeStyle& operator=(const ThemeStyle&) = delete;

  void apply(ThemeMode mode);
  std::optional<ThemeMode> applied() const noexcept { return applied_; }

  // From now on applies the customizer's mode whenever the notifier
  // re-styles the application, and applies it once now.
  void follow(AppNotifier& notifier, const ThemeCustomizer& customizer);

  // Whether each sheet was given and parsed without error.
  bool kit_loaded() const noexcept { return kit_ok_; }
  bool light_loaded() const noexcept { return light_ok_; }
  bool dark_loaded() const noexcept { return dark_ok_; }

  // Provider priorities: the themes sit above the kit so that their named
  // colours win, and the dark one above the light one.
  static constexpr guint kKitPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;
  static constexpr guint kLightPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;
  static constexpr guint kDarkPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

 private:
  static Glib::RefPtr<Gtk::CssProvider> parse(const std::optional<std::string>& text, const char* name,
                                              bool& ok);

  Glib::RefPtr<Gdk::Screen> screen_;
  Glib::RefPtr<Gtk::CssProvider> kit_;
  Glib::RefPtr<Gtk::CssProvider> light_;
  Glib::RefPtr<Gtk::CssProvider> dark_;
  bool kit_ok_ = false;
  bool light_ok_ = false;
  bool dark_ok_ = false;
  bool dark_added_ = false;
  bool prefer_dark_before_ = false;
  std::optional<ThemeMode> applied_;
  sigc::connection follow_;
};

}  // namespace app
