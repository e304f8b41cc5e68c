// The password reset screen's controller ("/auth/forgot_password"): asks
// the service to e-mail a password reset to an address, which is stored as
// the last sign-in e-mail before the request whatever its outcome.
#pragma once

#include <string>

#include "app/controller/layout/frame_navigation.h"
#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/utils/validators/my_form_validator.h"

namespace app {

class ForgotPasswordController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTag = "quenlo_forgot_password_controller";
  static constexpr const char* kSubmitRegion = "submit-btn";

  ForgotPasswordController(AppearanceNotifier& appearance, FrameNavigation& navigation, std::string route);

  void on_init() override;

  MyFormValidator& form() noexcept { return form_; }
  bool submitting() const noexcept { return submitting_; }

  // The reset request (the send button and Enter).
  Work<void> on_login();
  // Back to the screen below, else the sign-in in place of this one.
  void goto_log_in();

 private:
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }
  FrameNavigation& navigation_;
  std::string route_;
  MyFormValidator form_;
  bool submitting_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
