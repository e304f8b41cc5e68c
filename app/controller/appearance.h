// The theme and language settings as controllers see them, and the notifier
// that tells them of a change (the theme customiser emits it with the
// settings before and after every change of theme or language).
#pragma once

#include <sigc++/sigc++.h>

#include <string>

#include "app/helpers/services/storage/theme_settings.h"

namespace app {

struct AppearanceState {
  ThemeMode theme = ThemeMode::light;
  std::string language_name = "English";
  bool left_bar_condensed = false;

  friend bool operator==(const AppearanceState&, const AppearanceState&) = default;
};

class AppearanceNotifier {
 public:
  using Signal = sigc::signal<void(const AppearanceState& before, const AppearanceState& now)>;

  // Listeners are called in the order they connected.
  Signal& signal_changed() { return changed_; }
  void notify(const AppearanceState& before, const AppearanceState& now) { changed_.emit(before, now); }

 private:
  Signal changed_;
};

}  // namespace app
