/*
 * Loads the style sheets, parses each into a provider and keeps the right set attached to the
 * screen. The kit and light providers stay attached for the object's whole life; switching modes
 * only adds or removes the dark one and flips the toolkit's dark preference. The destructor undoes
 * both, so the screen gets its earlier preference back.
 */
#include "app/helpers/theme/theme_style.h"

#include <gtkmm/stylecontext.h>

#include <functional>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/theme/admin_theme.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {
namespace {

std::optional<std::string> read_or_nothing(const std::filesystem::path& path) {
  try {
    return read_file(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

Task<ThemeSheets> ThemeSheets::read(std::filesystem::path theme_dir) {
  // The job owns a copy of the path and only reads; problems are logged after the await.
  std::function<ThemeSheets()> job = [theme_dir] {
    ThemeSheets sheets;
    sheets.kit = read_or_nothing(theme_dir / "kit.css");
    sheets.light = read_or_nothing(theme_dir / "light.css");
    sheets.dark = read_or_nothing(theme_dir / "dark.css");
    return sheets;
  };
  ThemeSheets sheets = co_await run_blocking<ThemeSheets>(std::move(job));
  if (!sheets.light)
    log_problem("ThemeStyle", "assets/theme/light.css is missing; the toolkit's look is used");
  if (!sheets.dark)
    log_problem("ThemeStyle", "assets/theme/dark.css is missing; the dark mode keeps light colours");
  co_return sheets;
}

// An absent text gives a null provider, a broken one a provider with ok left false. Callers
// therefore test the pointer before attaching and use ok only for reporting.
Glib::RefPtr<Gtk::CssProvider> ThemeStyle::parse(const std::optional<std::string>& text, const char* name,
                                                 bool& ok) {
  ok = false;
  if (!text) return {};
  auto provider = Gtk::CssProvider::create();
  try {
    ok = provider->load_from_data(*text);
  } catch (const Glib::Error& e) {
    log_problem("ThemeStyle", std::string(name) + " does not parse: " + e.what().raw());
  }
  return provider;
}

ThemeStyle::ThemeStyle(const ThemeSheets& sheets, Glib::RefPtr<Gdk::Screen> screen)
    : screen_(std::move(screen)) {
  kit_ = parse(sheets.kit, "kit.css", kit_ok_);
  light_ = parse(sheets.light, "light.css", light_ok_);
  dark_ = parse(sheets.dark, "dark.css", dark_ok_);
  // Parsing comes before this check, so the loaded flags are right even without a screen.
  if (!screen_) return;
  if (auto settings = Gtk::Settings::get_for_screen(screen_)) {
    // Read before apply() can change it, as the destructor puts this value back.
    prefer_dark_before_ = settings->property_gtk_application_prefer_dark_theme().get_value();
  }
  // The kit first: at one priority the sheet added later wins, and the
  // theme's colours must win.
  if (kit_) Gtk::StyleContext::add_provider_for_screen(screen_, kit_, kKitPriority);
  if (light_) Gtk::StyleContext::add_provider_for_screen(screen_, light_, kLightPriority);
}

ThemeStyle::~ThemeStyle() {
  // The slot captures this, so it goes before anything it would use.
  follow_.disconnect();
  if (!screen_) return;
  if (dark_added_) Gtk::StyleContext::remove_provider_for_screen(screen_, dark_);
  if (light_) Gtk::StyleContext::remove_provider_for_screen(screen_, light_);
  if (kit_) Gtk::StyleContext::remove_provider_for_screen(screen_, kit_);
  if (auto settings = Gtk::Settings::get_for_screen(screen_)) {
    settings->property_gtk_application_prefer_dark_theme() = prefer_dark_before_;
  }
}

void ThemeStyle::apply(ThemeMode mode) {
  const bool dark = effective_mode(mode) == ThemeMode::dark;
  // Keeps the mode as asked for, not the effective one, and does so even without a screen.
  applied_ = mode;
  if (!screen_) return;
  if (auto settings = Gtk::Settings::get_for_screen(screen_)) {
    if (settings->property_gtk_application_prefer_dark_theme().get_value() != dark) {
      settings->property_gtk_application_prefer_dark_theme() = dark;
    }
  }
  // Comes after the preference is set: without dark.css the toolkit's own widgets still change
  // variant.
  if (!dark_) return;
  // dark_added_ mirrors what the screen holds, so applying dark twice attaches the provider once.
  if (dark && !dark_added_) {
    Gtk::StyleContext::add_provider_for_screen(screen_, dark_, kDarkPriority);
    dark_added_ = true;
  } else if (!dark && dark_added_) {
    Gtk::StyleContext::remove_provider_for_screen(screen_, dark_);
    dark_added_ = false;
  }
}

// Following again replaces the earlier connection. The customizer is held by reference and its
// mode read at each signal, so it must outlive the connection.
void ThemeStyle::follow(AppNotifier& notifier, const ThemeCustomizer& customizer) {
  follow_.disconnect();
  follow_ = notifier.signal_changed().connect([this, &customizer] { apply(customizer.theme()); });
  apply(customizer.theme());
}

}  // namespace app
