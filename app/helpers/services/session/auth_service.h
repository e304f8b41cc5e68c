// AuthService: the process-wide holder of the signed-in user and the one
// place where a session begins and ends. The entry restores the saved
// session through bootstrap(); sign-in screens sign in through it; the
// account menu signs out; the refreshing client and the periodic session
// check report an expired session; route guards, menus and screens ask it
// whether a user is signed in and holds a role bit.
//
// Distinct from the protocol's AuthService (quenlo::AuthService).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/generation.h"
#include "app/core/async/in_flight.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/auth_session.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/helpers/services/session/version_notifier.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

// The result of a failed sign-in: form field errors under "email" and
// "password", or the markers below.
using LoginErrors = std::map<std::string, std::string>;

inline constexpr const char* kVerificationRequiredKey = "__verification_required__";
inline constexpr const char* kVerificationEmailKey = "__verification_email__";
inline constexpr const char* kLegalRequiredKey = "__legal_required__";

class AuthService {
 public:
  // `ensure_locator` makes sure the service locator holds its registrations
  // (the start-up's setup_locator); tests register what they need instead.
  explicit AuthService(std::function<void()> ensure_locator = {});
  ~AuthService();
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  static AuthService& instance();

  // Session state.
  bool is_logged_in() const noexcept { return logged_in_; }
  // The stored signed-in flag, read when local storage opens; the bootstrap
  // then decides.
  void set_stored_logged_in(bool flag) noexcept { logged_in_ = flag; }
  const std::optional<std::string>& current_user_id() const noexcept { return user_id_; }
  const std::optional<std::string>& current_user_name() const noexcept { return user_name_; }
  const std::optional<std::string>& current_user_avatar_id() const noexcept { return avatar_id_; }
  const std::optional<std::vector<std::uint8_t>>& current_user_avatar_bytes() const noexcept {
    return avatar_bytes_;
  }
  const std::optional<std::int64_t>& current_user_acl() const noexcept { return acl_; }
  // Raised after every change of the user's fields above.
  VersionNotifier& user_info_version() noexcept { return user_info_version_; }

  // Restores the saved session or records that nobody is signed in. Never
  // fails.
  Work<void> bootstrap();
  // Sign-in with the form's "email" and "password". Nothing on success.
  Work<std::optional<LoginErrors>> login_user(std::map<std::string, std::string> form,
                                              std::optional<LegalAcceptance> legal = std::nullopt);
  // Sign-in with a pair from the OAuth completion. Nothing on success.
  Work<std::optional<LoginErrors>> login_with_tokens(std::string access_token, std::string refresh_token);
  // Ends the session on the server (a failure is only logged) and here.
  // Never fails and does not navigate.
  Work<void> logout();
  // Ends the session here only, erasing the stored tokens and the avatar
  // cache (after the server confirmed the account's deletion).
  Work<void> erase_local_session();
  // The expiry flow: one at a time; a call while it runs joins it (its own
  // `silent` is then not used).
  Work<void> handle_session_expired(bool silent = false);
  bool expiry_running() const noexcept { return expiry_.running(); }

  // Role tests on the account's role bits; false when signed out or no bits
  // are known. An empty list passes any signed-in user.
  bool has_permission_sync(int bit) const;
  bool has_permissions_any_sync(const std::vector<int>& bits) const;
  bool has_permissions_all_sync(const std::vector<int>& bits) const;

  // The service-wide role table, read from the server (empty when signed
  // out or on failure).
  Work<AclRoleTable> get_acl_info();

  void update_current_user_name(const std::string& name);
  void update_current_user_avatar_id(const std::string& avatar_id);
  void update_current_user_avatar_bytes(std::optional<std::vector<std::uint8_t>> bytes);
  void clear_current_user_avatar();
  // Downloads the user's own avatar (the held id when none is given); drops
  // the bytes when the user has none or the download fails. An answer that
  // comes after a sign-out, or once the user's avatar id has changed,
  // changes nothing.
  Work<void> refresh_current_user_avatar(std::optional<std::string> avatar_id, bool has_avatar);
  bool has_current_user_avatar() const;

  // The modal alert of an ended session; completes when it is closed. The
  // view layer installs it with the window; before that it completes at
  // once.
  using ExpiredDialog = std::function<Task<void>()>;
  void set_session_expired_dialog(ExpiredDialog dialog) { expired_dialog_ = std::move(dialog); }
  Work<void> show_session_expired_dialog();

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  void apply_user(const User& user);
  void clear_user_state();
  void stop_session_services();
  Task<void> apply_session(AuthSession session);
  Task<void> refresh_system_info();
  Task<void> store_logged_in(bool flag);
  void begin_storing_logged_in(bool flag);
  Task<void> remove_logged_in();
  Task<void> run_expiry(bool silent);
  LoginErrors map_error(const std::exception_ptr& failure) const;

  std::function<void()> ensure_locator_;
  bool logged_in_ = false;
  std::optional<std::string> user_id_;
  std::optional<std::string> user_name_;
  std::optional<std::string> avatar_id_;
  std::optional<std::vector<std::uint8_t>> avatar_bytes_;
  std::optional<std::int64_t> acl_;
  Generation sessions_;  // moved on whenever the user state is cleared
  VersionNotifier user_info_version_;
  ExpiredDialog expired_dialog_;
  InFlight<void> expiry_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
