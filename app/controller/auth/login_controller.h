// The sign-in screen's controller ("/auth/login"): the e-mail and password
// form, the remembered e-mail and (in the secret store only) password, the
// server's demands for legal acceptance and for e-mail verification, the
// ways to registration and password reset, and the start of an OAuth
// sign-in. It holds no widgets; the screen renders its state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/layout/frame_navigation.h"
#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/utils/validators/my_form_validator.h"

namespace app {

// What the sign-in screens take from outside the controller.
struct AuthScreenHooks {
  // The landing after a sign-in, with an explicit target or none. It runs
  // in a scope that outlives the screen (the landing replaces it).
  std::function<void(std::optional<std::string> next)> open_landing;
  // The legal acceptance dialog in its mandatory form over the documents
  // still to be accepted; answers the acceptance or nothing. Without it no
  // acceptance can be given.
  std::function<Task<std::optional<LegalAcceptance>>(LegalCurrentSet documents)> legal_dialog;
  // The current legal documents read without a session (the "baseClient").
  std::function<Task<LegalCurrentSet>()> current_legal_documents;
  // The application's base address, the page address of a registration's
  // acceptance.
  std::string base_address;
  // The runner's OAuth window (open_desktop_oauth_browser).
  std::function<Task<DesktopOAuthBrowserResult>(std::string url, std::string redirect_uri, std::string title)>
      oauth_window;
};

class LoginController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTag = "quenlo_login_screen";
  static constexpr const char* kFormRegion = "form";
  static constexpr const char* kLoginButtonRegion = "login-btn";
  static constexpr const char* kLegalRequiredMarker = "__legal_required__";

  // `route` is the route the screen was opened for (its query is read).
  LoginController(AppearanceNotifier& appearance, FrameNavigation& navigation, std::string route,
                  AuthScreenHooks hooks);
  ~LoginController() override;

  void on_init() override;
  void on_theme_changed() override;

  MyFormValidator& form() noexcept { return form_; }
  bool remember_me() const noexcept { return remember_me_; }
  bool password_hidden() const noexcept { return password_hidden_; }
  bool busy() const noexcept { return busy_; }
  bool loading() const noexcept { return loading_; }
  // Whether the way to registration is offered: no cached legal set, or
  // one that allows registration.
  bool registration_open() const;

  Work<void> on_login();
  Work<void> toggle_remember_me(bool value);
  void show_password_toggle();
  void goto_forgot_password_screen();
  void go_to_register_screen();
  Work<void> start_oauth(std::string provider);

 private:
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }
  Task<void> load_remembered_password();
  Task<std::optional<LegalAcceptance>> prompt_legal_acceptance();
  Task<void> run_oauth(std::string provider);

  FrameNavigation& navigation_;
  std::string route_;
  AuthScreenHooks hooks_;
  MyFormValidator form_;
  bool remember_me_ = false;
  bool password_hidden_ = true;
  bool busy_ = false;
  bool loading_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
