/*
 * Confirms an e-mail address with a code and can have a new code sent. The address comes from the
 * route and is checked by checked_email before each request; the code is the form's only field, so
 * address and server errors are shown there too. Verifying and resending have separate flags and
 * do not block each other.
 */
#include "app/controller/auth/verify_email_controller.h"

#include "app/controller/auth/auth_errors.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/helpers/navigation/route_query.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
VerifyEmailController::VerifyEmailController(AppearanceNotifier& appearance, FrameNavigation& navigation,
                                             std::string route)
    : MyController(appearance),
      navigation_(navigation),
      route_(std::move(route)),
      form_([](const std::string& text) { auth_notifier().show_error_text(text); }) {}

void VerifyEmailController::on_init() {
  MyController::on_init();
  email_ = route_query_parameter(route_, "email").value_or("");
  form_.add_field(
      "code", std::make_shared<TextController>(),
      {std::make_shared<MyLengthValidator>(MyLengthValidator::Options{true, std::nullopt, std::nullopt, 6})},
      "Code");
}

void VerifyEmailController::show_code_error(const std::string& text) {
  form_.add_errors({{"code", text}});
  form_.validate_form(false);
}

// Gives the normalized address, or shows the error itself and gives nothing, so callers only have
// to stop. A route without an address ends up here as an empty string.
std::optional<std::string> VerifyEmailController::checked_email() {
  const std::string address = MyStringUtils::normalize_email(email_);
  if (address.empty() || !MyStringUtils::is_email(address)) {
    show_code_error(auth_message_text("auth.verify.email_not_found"));
    return std::nullopt;
  }
  return address;
}

Work<void> VerifyEmailController::on_verify() {
  if (submitting_) co_return;
  form_.clear_errors();
  if (!form_.validate_form()) co_return;
  // Set before the address check, so from here on the method must run to its end: the check is an
  // if without an early return, and the reset below is reached in each case.
  submitting_ = true;
  update({kVerifyRegion});
  auto field = form_.get_controller("code");
  const std::string code = text::trim(field ? field->text() : std::string());
  if (const std::optional<std::string> address = checked_email()) {
    std::exception_ptr failure;
    try {
      auto verify = ServiceLocator::instance().get<AuthUseCases>().verify_email(*address, code);
      co_await std::move(verify);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      show_code_error(auth_failure_text(failure, "auth.verify.failed"));
    } else {
      // The login controller reads the "email" parameter in its on_init and fills the field with
      // it, so the user need not type the address again.
      form_.clear_form_data();
      // The address as the route gave it.
      navigation_.replace_top_later(route_with_query("/auth/login", "email", email_));
      auth_notifier().show_event("auth.verify.success");
    }
  }
  submitting_ = false;
  update({kVerifyRegion});
}

// The form is not validated, since no code is needed to ask for another one. The flag is set only
// after the address check, whose early return therefore needs no reset. On success the form is
// cleared, which drops a code typed earlier.
Work<void> VerifyEmailController::on_resend_code() {
  if (resending_) co_return;
  form_.clear_errors();
  const std::optional<std::string> address = checked_email();
  if (!address) co_return;
  resending_ = true;
  update({kResendRegion});
  std::exception_ptr failure;
  try {
    auto resend = ServiceLocator::instance().get<AuthUseCases>().resend_verification_email(
        *address, interface_language());
    co_await std::move(resend);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    show_code_error(auth_failure_text(failure, "auth.verify.failed"));
  } else {
    form_.clear_form_data();
    auth_notifier().show_event("auth.verify.code_resent");
  }
  resending_ = false;
  update({kResendRegion});
}

}  // namespace app
