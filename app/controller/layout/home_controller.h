// The home screen's controller: after the screen's first frame it clears the
// top bar's published actions and hands over to the landing navigation;
// when that leaves the user here, the welcome text replaces the progress.
#pragma once

#include <memory>

#include "app/controller/my_controller.h"
#include "app/core/navigation/controller_registry.h"

namespace app {

class FrameActions;

class HomeController : public MyController {
 public:
  static constexpr const char* kRegion = "home_body";

  HomeController(AppearanceNotifier& appearance, FrameActions& actions, ControllerRegistry& registry)
      : MyController(appearance), actions_(actions), registry_(registry) {}

  // Once; later calls do nothing (a theme change must not land again).
  void start();
  bool started() const noexcept { return started_; }
  bool is_loading() const noexcept { return loading_; }

 private:
  void landed();

  FrameActions& actions_;
  ControllerRegistry& registry_;
  bool started_ = false;
  bool loading_ = true;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
