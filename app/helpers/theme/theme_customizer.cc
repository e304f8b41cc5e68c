/*
 * Keeps the current settings beside a snapshot of earlier ones and hands both to the listeners.
 * Theme and left bar changes announce themselves, styles first; a language change only loads,
 * leaving notify() to its caller.
 */
#include "app/helpers/theme/theme_customizer.h"

#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/theme/app_notifier.h"

namespace app {

// old_(state()) reads the other settings, so old_ must stay declared after them in the class.
ThemeCustomizer::ThemeCustomizer(Translator& translator, AppMessageCatalog& catalog)
    : translator_(translator), catalog_(catalog), old_(state()) {}

AppearanceState ThemeCustomizer::state() const {
  return {theme_, language_.language_name, left_bar_condensed_};
}

sigc::connection ThemeCustomizer::add_listener(Listener listener) {
  return notifier_.signal_changed().connect(std::move(listener));
}

void ThemeCustomizer::set_theme(ThemeMode mode) {
  old_ = state();
  theme_ = mode;
  notify_theme_path();
}

// After a start in light and set_theme(dark), a toggle announces {light, full} to {dark,
// condensed}: the theme differs in that pair too.
void ThemeCustomizer::toggle_left_bar_condensed() {
  // The "before" value stays the one of the last theme or language change.
  left_bar_condensed_ = !left_bar_condensed_;
  notify_theme_path();
}

Task<void> ThemeCustomizer::change_language(Language language) {
  old_ = state();
  language_ = language;
  co_await translator_.change_language(language);
  co_await catalog_.change_language(language);
}

void ThemeCustomizer::notify() {
  // Copies: a listener may change the settings it is handed.
  const AppearanceState before = old_;
  const AppearanceState now = state();
  notifier_.notify(before, now);
}

void ThemeCustomizer::notify_theme_path() {
  if (app_notifier_) app_notifier_->update_theme(*this);
  notify();
}

std::string ThemeCustomizer::to_json() const {
  return theme_settings_text(theme_);
}

// Also resets the language, so set_current_language() has to come after this. With old_ taken
// last, both states are equal, and nobody is notified.
void ThemeCustomizer::from_json(const std::optional<std::string>& text) {
  language_ = Language::languages().front();
  left_bar_condensed_ = false;
  theme_ = theme_mode_from_settings(text);
  old_ = state();
}

std::string ThemeCustomizer::to_string() const {
  return "ThemeCustomizer{theme: " + std::string(theme_mode_name(theme_)) + "}";
}

}  // namespace app
