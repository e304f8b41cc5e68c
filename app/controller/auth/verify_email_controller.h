// The e-mail verification screen's controller ("/auth/verify_email"):
// confirms the address the route gives with the 6-digit code the service
// e-mailed, and asks for a new code.
#pragma once

#include <string>

#include "app/controller/layout/frame_navigation.h"
#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/utils/validators/my_form_validator.h"

namespace app {

class VerifyEmailController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTag = "quenlo_verify_email_controller";
  static constexpr const char* kVerifyRegion = "verify-btn";
  static constexpr const char* kResendRegion = "resend-btn";

  VerifyEmailController(AppearanceNotifier& appearance, FrameNavigation& navigation, std::string route);

  void on_init() override;

  MyFormValidator& form() noexcept { return form_; }
  // The address exactly as the route gave it ("" when absent).
  const std::string& email() const noexcept { return email_; }
  bool submitting() const noexcept { return submitting_; }
  bool resending() const noexcept { return resending_; }

  Work<void> on_verify();
  Work<void> on_resend_code();

 private:
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }
  // The normalised address, or nothing when it is no e-mail address (the
  // code field then shows why).
  std::optional<std::string> checked_email();
  void show_code_error(const std::string& text);

  FrameNavigation& navigation_;
  std::string route_;
  std::string email_;
  MyFormValidator form_;
  bool submitting_ = false;
  bool resending_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
