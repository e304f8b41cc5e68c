/*
 * Decides from the server's consent list whether the cookie banner shows, and records the consent
 * when it is accepted. reload() sets the visibility and remembers the id of the first cookie
 * consent; accept() records under that id and hides the banner once the record has succeeded.
 * Views learn of each step through the region's update.
 */
#include "app/controller/legal/cookie_consent_banner_controller.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"

namespace app {

CookieBannerEnvironment CookieConsentBannerController::default_environment() {
  CookieBannerEnvironment env;
  env.use_cases = []() -> LegalUseCases& { return ServiceLocator::instance().get<LegalUseCases>(); };
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  env.show_error = [](std::exception_ptr error) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(error);
  };
  env.new_id = [] { return new_consent_id(); };
  return env;
}

Work<void> CookieConsentBannerController::reload() {
  // The id is cleared too, so a consent recorded after the next sign-in cannot carry the previous
  // account's id.
  if (!env_.signed_in()) {
    visible_ = false;
    saving_ = false;
    consent_id_.clear();
    update({kRegion});
    co_return;
  }
  try {
    auto read = env_.use_cases().list_my_consents();
    std::vector<UserLegalConsent> consents = co_await std::move(read);
    visible_ = !accepted_cookie_consent(consents).has_value();
    consent_id_ = first_cookie_consent_id(consents);
  } catch (...) {
    // The banner stays as it was.
  }
  update({kRegion});
}

Work<void> CookieConsentBannerController::accept() {
  if (saving_ || !visible_) co_return;
  saving_ = true;
  update({kRegion});
  // Copied before the await, because a reload() running meanwhile may change consent_id_.
  const std::string id = consent_id_.empty() ? env_.new_id() : consent_id_;
  std::exception_ptr failure;
  try {
    auto record = env_.use_cases().record_cookie_consent(id, true);
    co_await std::move(record);
    visible_ = false;
    consent_id_ = id;
  } catch (...) {
    // visible_ stays true on failure, so the user can press again.
    failure = std::current_exception();
  }
  if (failure && env_.show_error) env_.show_error(failure);
  saving_ = false;
  update({kRegion});
}

Task<void> refresh_cookie_consent_banner() {
  auto& locator = ServiceLocator::instance();
  // Asking first keeps get() from creating a controller only to reload it.
  if (!locator.is_created<CookieConsentBannerController>()) co_return;
  auto reload = locator.get<CookieConsentBannerController>().reload();
  co_await std::move(reload);
}

}  // namespace app
