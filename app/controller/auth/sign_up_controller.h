// The registration screen's controller ("/auth/register_account"): the
// name, e-mail and password form, the acceptance of the current legal
// documents when the service publishes a complete set, and whether the
// service takes registrations at all.
#pragma once

#include <string>

#include "app/controller/auth/login_controller.h"
#include "app/controller/layout/frame_navigation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/helpers/utils/validators/my_form_validator.h"

namespace app {

class SignUpController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTag = "quenlo_sign_up_controller";
  static constexpr const char* kFormRegion = "form";
  static constexpr const char* kSubmitRegion = "submit-btn";

  SignUpController(FrameNavigation& navigation, AuthScreenHooks hooks);

  void on_init() override;

  MyFormValidator& form() noexcept { return form_; }
  bool obscure_password() const noexcept { return obscure_password_; }
  bool submitting() const noexcept { return submitting_; }
  bool registration_closed() const noexcept { return registration_closed_; }
  bool legal_accepted() const noexcept { return legal_accepted_; }
  // The cache holds a current set with all four registration kinds.
  bool requires_legal() const;

  // The registration (the button and Enter).
  Work<void> on_login();
  void goto_login();
  void set_legal_accepted(bool value);
  void show_password_toggle();

 private:
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }
  Task<void> refresh_current_bundle();
  void show_field_error(const std::string& field, const std::string& text);

  FrameNavigation& navigation_;
  AuthScreenHooks hooks_;
  MyFormValidator form_;
  bool obscure_password_ = true;
  bool submitting_ = false;
  bool registration_closed_ = false;
  bool legal_accepted_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
