#include "app/controller/layout/home_controller.h"

#include "app/controller/layout/frame_actions.h"
#include "app/controller/layout/top_bar_actions_controller.h"

namespace app {

void HomeController::start() {
  if (started_) return;
  started_ = true;
  if (auto* top_bar = registry_.find<TopBarActionsController>()) top_bar->clear_actions();
  // The landing usually replaces this screen, and this controller with it;
  // the token tells the finished landing whether anyone is left to tell.
  actions_.open_landing(alive_, [this] { landed(); });
}

void HomeController::landed() {
  loading_ = false;
  update({kRegion});
}

}  // namespace app
