// MyController: the base of every screen controller. While initialised it
// listens to theme and language changes; when the theme mode or the
// language's name differs it rebuilds all its views and calls
// on_theme_changed(), which screens override to rebuild their own regions.
// Controllers include no GTK header: they hold state and announce changes
// through update(ids). Subclasses that override on_init or on_close call
// MyController's first.
#pragma once

#include "app/controller/appearance.h"
#include "app/core/navigation/controller.h"

namespace app {

class MyController : public Controller {
 public:
  explicit MyController(AppearanceNotifier& appearance) : appearance_(appearance) {}
  ~MyController() override;

  void on_init() override;
  void on_close() override;

  virtual void on_theme_changed() {}

 private:
  void appearance_changed(const AppearanceState& before, const AppearanceState& now);

  AppearanceNotifier& appearance_;
  sigc::connection listener_;
};

}  // namespace app
