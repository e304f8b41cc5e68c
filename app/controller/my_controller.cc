/*
 * Ties a controller's rebuilds to appearance changes between on_init() and on_close().
 */
#include "app/controller/my_controller.h"

namespace app {

MyController::~MyController() {
  listener_.disconnect();
}

void MyController::on_init() {
  // Without this a repeated on_init() would leave two connections and rebuild twice per change.
  listener_.disconnect();
  listener_ = appearance_.signal_changed().connect(sigc::mem_fun(*this, &MyController::appearance_changed));
}

void MyController::on_close() {
  listener_.disconnect();
}

void MyController::appearance_changed(const AppearanceState& before, const AppearanceState& now) {
  if (before.theme == now.theme && before.language_name == now.language_name) return;
  update();
  on_theme_changed();
}

}  // namespace app
