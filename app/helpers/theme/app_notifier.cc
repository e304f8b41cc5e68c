/*
 * Carries out language and theme switches and tells listeners through one signal. A language
 * switch awaits its steps and signals last; a theme switch signals first and stores in the
 * background. Storage failures are logged and do not undo a switch.
 */
#include "app/helpers/theme/app_notifier.h"

#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {

AppNotifier::AppNotifier(ThemeCustomizer& customizer, LocalStorage& storage)
    : customizer_(customizer), storage_(storage), scope_([](std::exception_ptr error) {
        try {
          if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
          log_problem("AppNotifier", std::string("storing the theme settings failed: ") + e.what());
        } catch (...) {
          log_problem("AppNotifier", "storing the theme settings failed");
        }
      }) {}

AppNotifier::~AppNotifier() = default;

// Only storing and the push refresh are guarded. An exception from the customizer leaves this
// method before anything is stored or signalled.
Work<void> AppNotifier::change_language(Language language) {
  if (text_direction_) text_direction_();
  co_await customizer_.change_language(language);
  try {
    co_await storage_.set_language(language.code);
  } catch (const std::exception& e) {
    log_problem("AppNotifier", std::string("the language choice was not stored: ") + e.what());
  }
  if (push_refresh_) {
    try {
      co_await push_refresh_();
    } catch (const std::exception& e) {
      log_problem("AppNotifier", std::string("the push registration kept its language: ") + e.what());
    }
  }
  changed_.emit();
}

void AppNotifier::update_theme(const ThemeCustomizer& customizer) {
  changed_.emit();
  // The mode is read now, so the task does not need the customizer later.
  scope_.spawn(store_theme(storage_, customizer.theme()));
}

Task<void> AppNotifier::store_theme(LocalStorage& storage, ThemeMode mode) {
  const bool written = co_await storage.set_customizer(mode);
  if (!written) log_problem("AppNotifier", "the theme settings were not written");
}

}  // namespace app
