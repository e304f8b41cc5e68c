// The not-found page's controller, registered under its tag while the page
// is shown.
#pragma once

#include "app/controller/layout/frame_navigation.h"
#include "app/core/navigation/controller.h"

namespace app {

class Error404Controller : public Controller {
 public:
  static constexpr const char* kTag = "error_404_controller";

  explicit Error404Controller(FrameNavigation& navigation) : navigation_(navigation) {}

  // Replaces the not-found page with the home screen; the routes below stay.
  void go_to_dashboard_screen() { navigation_.replace_top_later("/"); }

 private:
  FrameNavigation& navigation_;
};

}  // namespace app
