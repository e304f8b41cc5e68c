// The OAuth callback screen's controller ("/auth/oauth/<provider>"): sends
// the provider's code, state and device id to the server and signs in with
// the answer, or, for a new account whose registration waits for the
// current legal documents, asks for their acceptance and completes again
// with the pending id and the acceptance.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/controller/auth/login_controller.h"
#include "app/controller/layout/frame_navigation.h"
#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/legal_acceptance.h"

namespace app {

class OAuthCallbackController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kPageRegion = "page";
  static constexpr const char* kFormRegion = "form";
  static constexpr const char* kSubmitRegion = "submit-btn";
  static constexpr const char* kFailedKey = "auth.oauth.failed";

  // "quenlo_oauth_" followed by the provider.
  static std::string tag_for(const std::string& provider) { return "quenlo_oauth_" + provider; }

  // `route` is the callback route the screen was opened for.
  OAuthCallbackController(AppearanceNotifier& appearance, FrameNavigation& navigation, std::string provider,
                          std::string route, AuthScreenHooks hooks);
  ~OAuthCallbackController() override;

  void on_init() override;

  // The information dialog "registration closed"; completes when closed.
  void set_registration_closed_dialog(std::function<Task<void>()> dialog) {
    closed_dialog_ = std::move(dialog);
  }

  const std::string& provider() const noexcept { return provider_; }
  bool busy() const noexcept { return busy_; }
  bool legal_step() const noexcept { return legal_step_; }
  bool legal_accepted() const noexcept { return legal_accepted_; }
  const std::string& pending_id() const noexcept { return pending_id_; }
  const std::optional<std::string>& error_text() const noexcept { return error_text_; }
  // Whether the acceptance box is shown in the legal step: the cache holds
  // a set ready for registration.
  bool shows_legal_box() const;

  Work<void> submit_legal();
  void set_legal_accepted(bool value);
  void go_to_login();

 private:
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }
  Task<void> complete_from_callback();
  Task<void> complete(std::optional<std::string> code, std::optional<std::string> state,
                      std::optional<std::string> device_id, std::optional<std::string> pending_id,
                      std::optional<LegalAcceptance> legal);
  Task<void> ensure_legal_documents();
  Task<void> show_registration_closed();
  void set_error(std::exception_ptr failure);
  void rebuild_busy_region();

  FrameNavigation& navigation_;
  std::string provider_;
  std::string route_;
  AuthScreenHooks hooks_;
  std::function<Task<void>()> closed_dialog_;
  bool busy_ = true;
  bool legal_step_ = false;
  bool legal_accepted_ = false;
  std::string pending_id_;
  std::optional<std::string> error_text_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
