// AppNotifier: what sits above the application view and switches its
// language and theme. Its listeners re-style the whole application (the
// theme's style sheets follow the mode); the screens themselves stay, so a
// switch never loses the current route, table layouts or scroll positions.
#pragma once

#include <sigc++/sigc++.h>

#include <functional>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/services/localizations/language.h"
#include "app/helpers/services/storage/theme_settings.h"

namespace app {

class LocalStorage;
class ThemeCustomizer;

class AppNotifier {
 public:
  AppNotifier(ThemeCustomizer& customizer, LocalStorage& storage);
  ~AppNotifier();
  AppNotifier(const AppNotifier&) = delete;
  AppNotifier& operator=(const AppNotifier&) = delete;

  // Text direction left to right, the language's texts and messages, the
  // stored "lang_code", the push registration's language, then the
  // listeners. The caller then calls ThemeCustomizer::notify(). A failed
  // store of the choice is logged; the switch itself stands.
  Work<void> change_language(Language language);

  // The application's styles for the customizer's mode, the listeners, and
  // the stored settings (written without waiting; a failure is logged only).
  void update_theme(const ThemeCustomizer& customizer);

  // The application's re-styling: connected by the view layer.
  sigc::signal<void()>& signal_changed() { return changed_; }

  // Hooks of the platform and of neighbouring services; unset ones are
  // skipped.
  void set_text_direction_hook(std::function<void()> hook) { text_direction_ = std::move(hook); }
  void set_push_language_refresh(std::function<Task<void>()> refresh) { push_refresh_ = std::move(refresh); }

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  static Task<void> store_theme(LocalStorage& storage, ThemeMode mode);

  ThemeCustomizer& customizer_;
  LocalStorage& storage_;
  std::function<void()> text_direction_;
  std::function<Task<void>()> push_refresh_;
  sigc::signal<void()> changed_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
