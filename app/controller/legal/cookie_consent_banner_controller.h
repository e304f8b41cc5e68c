// CookieConsentBannerController: while a signed-in user has no cookie
// consent in force, the banner asks for it; one press records the consent.
// One controller serves every banner of the process (a lazy singleton of
// the service locator, created by the first banner); the session and the
// consents dialog ask it to decide again through
// refresh_cookie_consent_banner(). Nothing of it is kept in the
// preferences: the consent id comes from the server's consent list.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/domain/usecases/legal_use_cases.h"

namespace app {

struct CookieBannerEnvironment {
  std::function<LegalUseCases&()> use_cases;
  std::function<bool()> signed_in;
  std::function<void(std::exception_ptr)> show_error;
  std::function<std::string()> new_id;
};

class CookieConsentBannerController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "cookie_consent_banner";

  explicit CookieConsentBannerController(CookieBannerEnvironment env) : env_(std::move(env)) {}
  // With the services of the locator.
  static CookieBannerEnvironment default_environment();

  // Decides anew from the server whether the banner shows.
  Work<void> reload();
  // Records the consent; ignored while saving or hidden.
  Work<void> accept();
  // accept() without waiting, for the banner's button.
  void start_accept() { scope_.spawn(accept()); }
  // Every banner being built asks once.
  void start_reload() { scope_.spawn(reload()); }

  bool visible() const noexcept { return visible_; }
  bool saving() const noexcept { return saving_; }
  const std::string& consent_id() const noexcept { return consent_id_; }

 private:
  CookieBannerEnvironment env_;
  bool visible_ = false;
  bool saving_ = false;
  std::string consent_id_;
  UiScope scope_;  // last: dies first
};

// Awaits the reload of the banner's controller when one was created.
Task<void> refresh_cookie_consent_banner();

}  // namespace app
