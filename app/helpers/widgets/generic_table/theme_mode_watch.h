// The grid of a GenericTable takes its colours when it is built, so a table
// box rebuilt in the same turn as a change of the theme mode needs one more
// rebuild after the frame. A box keeps one watch and checks the mode at each
// of its rebuilds.
#pragma once

#include <glibmm/main.h>

#include <functional>
#include <optional>

#include "app/helpers/services/storage/theme_settings.h"

namespace app {

class ThemeModeWatch {
 public:
  ThemeModeWatch() = default;
  ThemeModeWatch(const ThemeModeWatch&) = delete;
  ThemeModeWatch& operator=(const ThemeModeWatch&) = delete;
  ~ThemeModeWatch() { after_frame_.disconnect(); }

  // `again` runs once after this frame when `mode` differs from the mode of
  // the previous check (never on the first one).
  void check(ThemeMode mode, std::function<void()> again) {
    if (seen_ && *seen_ != mode && !after_frame_.connected()) {
      after_frame_ = Glib::signal_idle().connect([again = std::move(again)] {
        again();
        return false;
      });
    }
    seen_ = mode;
  }

 private:
  std::optional<ThemeMode> seen_;
  sigc::connection after_frame_;
};

}  // namespace app
