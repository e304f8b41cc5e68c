// ThemeCustomizer: the interface settings of the process (language, theme
// mode, left bar condensed) and the one announcement of their changes. Every
// listener (controllers through MyController, frame views, views with
// ThemeRebuildMixin) gets the settings before and after the change, in the
// order it subscribed.
//
// Only the theme mode is stored ("theme_customizer": {"theme": "dark"}),
// and only by AppNotifier::update_theme; the language is stored apart, and
// the condensed flag never, so every start shows the full left bar.
#pragma once

#include <sigc++/sigc++.h>

#include <optional>
#include <string>

#include "app/controller/appearance.h"
#include "app/core/async/task.h"
#include "app/helpers/services/localizations/language.h"
#include "app/helpers/services/storage/theme_settings.h"
#include "app/helpers/theme/admin_theme.h"

namespace app {

class AppNotifier;
class AppMessageCatalog;
class Translator;

class ThemeCustomizer {
 public:
  using Listener = AppearanceNotifier::Signal::slot_type;

  ThemeCustomizer(Translator& translator, AppMessageCatalog& catalog);
  ThemeCustomizer(const ThemeCustomizer&) = delete;
  ThemeCustomizer& operator=(const ThemeCustomizer&) = delete;

  const Language& current_language() const noexcept { return language_; }
  ThemeMode theme() const noexcept { return theme_; }
  bool left_bar_condensed() const noexcept { return left_bar_condensed_; }
  // The frame's palettes of the current mode.
  AdminTheme admin_theme() const { return AdminTheme::for_mode(theme_); }

  // The settings now, and as they were just before the last change.
  AppearanceState state() const;
  const AppearanceState& old_state() const noexcept { return old_; }

  // Listeners are called in the order they were added; the connection
  // removes one. Controllers derived from MyController subscribe to
  // notifier() themselves.
  AppearanceNotifier& notifier() noexcept { return notifier_; }
  sigc::connection add_listener(Listener listener);

  // Theme path: the new mode, the application's styles and the stored
  // settings (through the attached AppNotifier), then every listener.
  void set_theme(ThemeMode mode);
  // Flips the condensed flag and runs the theme path.
  void toggle_left_bar_condensed();
  // Loads the language's texts and messages. Notifies nobody: the caller
  // does, after the rest of the switch (AppNotifier::change_language).
  Task<void> change_language(Language language);
  // Calls every listener with (old, now).
  void notify();

  // Set once the application is built; until then the theme path only
  // notifies the listeners.
  void set_app_notifier(AppNotifier* notifier) noexcept { app_notifier_ = notifier; }

  // The stored text of the settings: {"theme":"dark"}.
  std::string to_json() const;
  // Back to the defaults (light, full bar, first language), then the mode
  // read from a stored text; absent, blank, broken or unknown texts keep
  // light.
  void from_json(const std::optional<std::string>& text);
  // Sets the language without loading anything (the start-up's choice).
  void set_current_language(Language language) { language_ = std::move(language); }

  std::string to_string() const;

 private:
  void notify_theme_path();

  Translator& translator_;
  AppMessageCatalog& catalog_;
  Language language_ = Language::languages().front();
  ThemeMode theme_ = ThemeMode::light;
  bool left_bar_condensed_ = false;
  AppearanceState old_;
  AppearanceNotifier notifier_;
  AppNotifier* app_notifier_ = nullptr;
};

}  // namespace app
