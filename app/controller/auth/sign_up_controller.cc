/*
 * Registers a new account and then returns to the login screen. on_init takes the registration
 * state from the cached legal set and refreshes it in the background, while on_login checks the
 * form, adds the legal acceptance if one is required and sends the registration. Both
 * requires_legal and the acceptance itself read LegalBundleCache, so a refresh that finishes in
 * between counts for the next submit.
 */
#include "app/controller/auth/sign_up_controller.h"

#include "app/controller/auth/auth_errors.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/utils/validators/my_string_utils.h"

namespace app {
namespace {

// Shared by both password fields, so that they cannot come to follow different rules.
std::shared_ptr<const FieldValidator> password_length() {
  return std::make_shared<MyLengthValidator>(MyLengthValidator::Options{false, 8, 128, std::nullopt});
}

}  // namespace

SignUpController::SignUpController(FrameNavigation& navigation, AuthScreenHooks hooks)
    : navigation_(navigation),
      hooks_(std::move(hooks)),
      form_([](const std::string& text) { auth_notifier().show_error_text(text); }) {}

void SignUpController::on_init() {
  const auto& set = LegalBundleCache::instance().current();
  // Without a cached set registration counts as open until the refresh or the server says
  // otherwise.
  registration_closed_ = set && !set->registration_enabled;
  // May run before the fields below exist, because it touches only the cache, the flag and the
  // regions, not the form.
  spawn(refresh_current_bundle());
  form_.add_field("name", std::make_shared<TextController>(), {std::make_shared<MyNameValidator>(2, 50)},
                  "Name");
  form_.add_field("email", std::make_shared<TextController>(),
                  {std::make_shared<MyRussianEmailValidator>(auth_tr)}, "Email");
  form_.add_field("password", std::make_shared<TextController>(), {password_length()});
  form_.add_field("confirm_password", std::make_shared<TextController>(), {password_length()});
}

bool SignUpController::requires_legal() const {
  const auto& set = LegalBundleCache::instance().current();
  return set && set->registration_legal_ready();
}

Task<void> SignUpController::refresh_current_bundle() {
  try {
    if (!hooks_.current_legal_documents) co_return;
    auto read = hooks_.current_legal_documents();
    LegalCurrentSet set = co_await std::move(read);
    // Read before the set is moved into the cache.
    registration_closed_ = !set.registration_enabled;
    LegalBundleCache::instance().set_current(std::move(set));
    update({kFormRegion, kSubmitRegion});
  } catch (...) {
    // Cache, flag and view stay as they were.
  }
}

void SignUpController::show_field_error(const std::string& field, const std::string& text) {
  form_.add_errors({{field, text}});
  form_.validate_form(false);
  update({kFormRegion});
}

Work<void> SignUpController::on_login() {
  if (submitting_) co_return;
  form_.clear_errors();
  if (!form_.validate_form()) co_return;
  const auto data = form_.get_data();
  Registration registration;
  registration.name = form_value(data, "name");
  registration.email = MyStringUtils::normalize_email(form_value(data, "email"));
  registration.password = form_value(data, "password");
  registration.language = interface_language();
  // The validators look at one field at a time, so equality is checked here, before anything is
  // sent.
  if (registration.password != form_value(data, "confirm_password")) {
    show_field_error("confirm_password", auth_message_text("auth.password.mismatch"));
    co_return;
  }
  // When no complete set is cached, the registration goes out without an acceptance and the box is
  // not asked for.
  if (requires_legal()) {
    if (!legal_accepted_) {
      auth_notifier().show_error_text(tr("legal_accept_required"));
      co_return;
    }
    registration.legal = LegalBundleCache::instance().build_acceptance(hooks_.base_address);
    if (!registration.legal) {
      auth_notifier().show_event("auth.legal.bundle_unavailable");
      co_return;
    }
  }

  // Set only after the checks, so their early returns need no reset. Nothing above waits, so a
  // second press cannot slip in between the test of submitting_ and this line.
  submitting_ = true;
  update({kSubmitRegion});
  std::exception_ptr failure;
  try {
    auto call = ServiceLocator::instance().get<AuthUseCases>().register_user(std::move(registration));
    co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    form_.clear_form_data();
    navigation_.replace_top_later("/auth/login");
    auth_notifier().show_event("auth.signup.success");
  } else {
    const std::optional<int> code = auth_failure_code(failure);
    if (code == 21007) {
      registration_closed_ = true;
      auth_notifier().show_error_text(tr("registration_closed"));
      update({kFormRegion});
    } else if (code == 70000 || code == 70001) {
      // The documents are refreshed before the message appears, so the next submit builds its
      // acceptance from the new set. The refresh swallows its own errors, and the user sees the
      // original failure. Nothing is sent again automatically.
      auto refresh = refresh_current_bundle();
      co_await std::move(refresh);
      auth_notifier().show_error_from_exception(failure);
    } else {
      // Other failures, whatever their cause, are shown at the e-mail field.
      show_field_error("email", auth_failure_text(failure, "auth.register.failed"));
    }
  }
  submitting_ = false;
  update({kSubmitRegion});
}

void SignUpController::goto_login() {
  navigation_.replace_top_later("/auth/login");
}

void SignUpController::set_legal_accepted(bool value) {
  legal_accepted_ = value;
  update({kFormRegion});
}

void SignUpController::show_password_toggle() {
  obscure_password_ = !obscure_password_;
  update({kFormRegion});
}

}  // namespace app
