/*
 * Runs the password reset form: fills in a known e-mail, checks it, stores it and sends the
 * request. Success leads to the sign-in screen with a notice, failure to an error at the e-mail
 * field. The submitting_ flag keeps two requests from running together.
 */
#include "app/controller/auth/forgot_password_controller.h"

#include "app/controller/auth/auth_errors.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/helpers/navigation/route_query.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/my_string_utils.h"

namespace app {
ForgotPasswordController::ForgotPasswordController(AppearanceNotifier& appearance,
                                                   FrameNavigation& navigation, std::string route)
    : MyController(appearance),
      navigation_(navigation),
      route_(std::move(route)),
      form_([](const std::string& text) { auth_notifier().show_error_text(text); }) {}

void ForgotPasswordController::on_init() {
  MyController::on_init();
  std::string email = route_query_parameter(route_, "email").value_or("");
  // Covers both a route without the parameter and one where it is empty.
  if (email.empty()) email = ServiceLocator::instance().get<LocalStorage>().get_last_auth_email();
  form_.add_field("email", std::make_shared<TextController>(email),
                  {std::make_shared<MyEmailValidator>(auth_tr)}, "Email");
}

Work<void> ForgotPasswordController::on_login() {
  // A second press or Enter during a request ends here. The flag is set before the first await, so
  // no other call can slip between the check and the setting.
  if (submitting_) co_return;
  form_.clear_errors();
  if (!form_.validate_form()) co_return;
  submitting_ = true;
  update({kSubmitRegion});
  auto field = form_.get_controller("email");
  const std::string email = MyStringUtils::normalize_email(field ? field->text() : std::string());
  std::exception_ptr failure;
  try {
    // Stored first: the sign-in shows it whatever the outcome.
    auto store = ServiceLocator::instance().get<LocalStorage>().set_last_auth_email(email);
    co_await std::move(store);
    auto request =
        ServiceLocator::instance().get<AuthUseCases>().request_password_reset(email, interface_language());
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failure to store the address lands here as well, and then no request was sent.
    form_.add_errors({{"email", auth_failure_text(failure, "auth.password.reset.failed")}});
    form_.validate_form(false);
  } else {
    form_.clear_form_data();
    navigation_.replace_all_later("/auth/login");
    auth_notifier().show_event("auth.password.reset.sent");
  }
  // Both outcomes arrive here because the catch above only records the failure; an early return
  // would leave the form unable to submit again.
  submitting_ = false;
  update({kSubmitRegion});
}

void ForgotPasswordController::goto_log_in() {
  navigation_.back_or_replace_later("/auth/login");
}

}  // namespace app
