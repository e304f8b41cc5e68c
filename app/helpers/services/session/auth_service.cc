/*
 * Keeps the signed-in user's fields in memory and moves them between signed in and signed out.
 * bootstrap(), login_user() and login_with_tokens() obtain a session from the auth use cases and
 * pass it through apply_user(), after which the role table and avatar are loaded and the session's
 * services start. logout(), erase_local_session() and the expiry flow run the other way: services
 * stop, clear_user_state() empties the fields, then the stored signed-in flag is removed. Changes
 * to the user's fields end in a raise of user_info_version_. Failures of loading, storing or
 * server sign-out are logged and leave a defined state, while sign-in failures come back as
 * LoginErrors.
 */
#include "app/helpers/services/session/auth_service.h"

#include "app/core/logs/network_log.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/navigation/route_guards.h"
#include "app/data/errors/api_exception.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/avatar/avatar_cache.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/session_check_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl.h"

namespace app {
namespace {

constexpr const char* kLog = "AuthService";

// The registered singleton, or null: the session's neighbours are optional
// (tests and the early start-up run without some of them).
template <typename T>
T* find_service() {
  auto& locator = ServiceLocator::instance();
  return locator.is_registered<T>() ? &locator.get<T>() : nullptr;
}

// Rethrows to recover the type: an ApiException gives its code, anything else gives nothing. The
// pointer must hold an exception, since rethrowing a null one is undefined.
std::optional<int> error_code(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.code;
  } catch (...) {
    return std::nullopt;
  }
}

// Lets the optional fields keep one rule: a value that is present is never an empty string.
std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Trimmed and in lower case (the project's text rules).
std::string lower_email(std::string_view text) {
  return text::to_utf8(text::to_lower(text::trim(text::to_unicode(text))));
}

// A missing key reads as empty text, so login_user treats an absent field like a blank one.
std::string form_value(const std::map<std::string, std::string>& form, const char* key) {
  auto it = form.find(key);
  return it == form.end() ? std::string() : it->second;
}

// Takes a pointer to the hook's member, so one function serves every hook. An unregistered
// SessionHooks or an unset hook is skipped; calling an empty std::function would throw.
void run_hook(const std::function<void()> SessionHooks::*hook) {
  if (auto* hooks = find_service<SessionHooks>(); hooks && (hooks->*hook)) (hooks->*hook)();
}

}  // namespace

AuthService::AuthService(std::function<void()> ensure_locator) : ensure_locator_(std::move(ensure_locator)) {}

AuthService::~AuthService() = default;

AuthService& AuthService::instance() {
  return ServiceLocator::instance().get<AuthService>();
}

// --- state -----------------------------------------------------------------

void AuthService::apply_user(const User& user) {
  logged_in_ = true;
  user_id_ = user.id;
  user_name_ = non_empty(text::trim(user.name));
  avatar_id_ = user.avatar_id ? non_empty(AvatarCache::normalize_id(*user.avatar_id)) : std::nullopt;
  acl_ = user.acl;
  // Raised after the last field is set, so a listener that reads the user on this notice finds one
  // consistent set of values.
  user_info_version_.raise();
}

void AuthService::clear_user_state() {
  // Outdates the tickets taken earlier, so an avatar download still under way finds its session
  // ended and changes nothing.
  sessions_.invalidate();
  // What the session's operations still do on their answers is for nobody.
  WorkOrigin::end_session();
  logged_in_ = false;
  user_id_.reset();
  user_name_.reset();
  avatar_id_.reset();
  avatar_bytes_.reset();
  acl_.reset();
  user_info_version_.raise();
  // The role table was read for the ended session, so it is emptied along with the user.
  if (auto* info = find_service<SystemInfoService>()) info->set_acl_list({});
}

void AuthService::stop_session_services() {
  if (auto* check = find_service<SessionCheckService>()) check->stop();
  run_hook(&SessionHooks::stop_inbox);
  run_hook(&SessionHooks::stop_issue_badge);
}

Task<void> AuthService::store_logged_in(bool flag) {
  // A failure here reaches the caller; apply_session catches it, so a completed sign-in stands
  // even when the flag could not be written.
  auto store = ServiceLocator::instance().get<LocalStorage>().set_logged_in_user(flag);
  co_await std::move(store);
}

Task<void> AuthService::remove_logged_in() {
  std::exception_ptr failure;
  try {
    auto remove = ServiceLocator::instance().get<LocalStorage>().remove_logged_in_user();
    co_await std::move(remove);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) log_problem(kLog, "the signed-in flag was not removed: " + describe_failure(failure));
}

// --- bootstrap and sign-in ---------------------------------------------------

Work<void> AuthService::bootstrap() {
  std::exception_ptr failure;
  try {
    // Inside the try, so a failing locator set-up also ends as signed out instead of escaping.
    if (ensure_locator_) ensure_locator_();
    auto restore = ServiceLocator::instance().get<AuthUseCases>().bootstrap();
    const std::optional<AuthSession> session = co_await std::move(restore);
    if (session) {
      // The user counts as signed in from here on, before the role table and avatar have arrived.
      apply_user(session->user);
      auto roles = refresh_system_info();
      co_await std::move(roles);
      // The second argument sends a user without an avatar id down the branch that only drops the
      // bytes, with no download.
      auto avatar = refresh_current_user_avatar(avatar_id_, avatar_id_.has_value());
      co_await std::move(avatar);
      if (auto* check = find_service<SessionCheckService>()) check->start();
      run_hook(&SessionHooks::start_inbox);
      run_hook(&SessionHooks::start_issue_badge);
      run_hook(&SessionHooks::start_legal_gate);
    } else {
      clear_user_state();
    }
    begin_storing_logged_in(logged_in_);
  } catch (...) {
    failure = std::current_exception();
  }
  // The failure path stays outside the handler and overrides whatever the try had already applied,
  // so a half-restored session does not remain.
  if (!failure) co_return;
  log_problem(kLog, "session restore failed: " + describe_failure(failure));
  clear_user_state();
  begin_storing_logged_in(false);
}

// The preferences store writes the flag whether or not the result is awaited
// and logs a write that fails itself; the start-up goes on with the flag in
// memory instead of waiting for the synced write.
void AuthService::begin_storing_logged_in(bool flag) {
  try {
    Task<bool> store = ServiceLocator::instance().get<LocalStorage>().set_logged_in_user(flag);
    // The task is dropped without being awaited; the handler below sees only what is thrown while
    // the store is fetched or the write is started.
    static_cast<void>(store);
  } catch (const std::exception& e) {
    log_problem(kLog, std::string("the signed-in flag was not stored: ") + e.what());
  }
}

Task<void> AuthService::apply_session(AuthSession session) {
  apply_user(session.user);
  auto roles = refresh_system_info();
  co_await std::move(roles);
  auto avatar = refresh_current_user_avatar(avatar_id_, avatar_id_.has_value());
  co_await std::move(avatar);
  // Started only once the role table and avatar loads have finished, whether or not they
  // succeeded.
  if (auto* check = find_service<SessionCheckService>()) check->start();
  run_hook(&SessionHooks::refresh_cookie_banner);
  run_hook(&SessionHooks::start_inbox);
  run_hook(&SessionHooks::start_issue_badge);
  std::exception_ptr failure;
  try {
    auto store = store_logged_in(true);
    co_await std::move(store);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) log_problem(kLog, "the signed-in flag was not stored: " + describe_failure(failure));
  // Runs after the attempt to store the flag, so the awaited write is over before the gate starts.
  run_hook(&SessionHooks::start_legal_gate);
}

Work<std::optional<LoginErrors>> AuthService::login_user(std::map<std::string, std::string> form,
                                                         std::optional<LegalAcceptance> legal) {
  if (ensure_locator_) ensure_locator_();
  const std::string email = lower_email(form_value(form, "email"));
  const std::string password = form_value(form, "password");
  // The email is trimmed, so one of blanks alone counts as empty; the password is taken as typed,
  // and blanks pass. Either one missing marks both fields: a filled email with an empty password
  // still returns two entries.
  if (email.empty() || password.empty()) {
    co_return LoginErrors{{"email", tr("enter_email")}, {"password", tr("enter_password")}};
  }
  std::optional<AuthSession> session;
  std::exception_ptr failure;
  try {
    auto sign_in = ServiceLocator::instance().get<AuthUseCases>().login(email, password, std::move(legal));
    session = co_await std::move(sign_in);
  } catch (...) {
    failure = std::current_exception();
  }
  if (session) {
    auto apply = apply_session(std::move(*session));
    co_await std::move(apply);
    co_return std::nullopt;
  }
  // Codes with a marker are picked out before map_error, which would turn them into plain field
  // messages. A failure that is no ApiException has no code, matches none of the numbers and falls
  // through to map_error.
  const std::optional<int> code = error_code(failure);
  // The email goes back in its trimmed, lower-case form, the same text that was sent; "1" only
  // fills the marker's value.
  if (code == 21005) co_return LoginErrors{{kVerificationRequiredKey, "1"}, {kVerificationEmailKey, email}};
  if (code == 70000 || code == 70001) co_return LoginErrors{{kLegalRequiredKey, "1"}};
  co_return map_error(failure);
}

Work<std::optional<LoginErrors>> AuthService::login_with_tokens(std::string access_token,
                                                                std::string refresh_token) {
  if (ensure_locator_) ensure_locator_();
  std::optional<AuthSession> session;
  std::exception_ptr failure;
  try {
    auto sign_in = ServiceLocator::instance().get<AuthUseCases>().login_with_tokens(std::move(access_token),
                                                                                    std::move(refresh_token));
    session = co_await std::move(sign_in);
  } catch (...) {
    failure = std::current_exception();
  }
  if (session) {
    auto apply = apply_session(std::move(*session));
    co_await std::move(apply);
    co_return std::nullopt;
  }
  // No code gets a marker on this path: 21005 or 70000 comes back as an ordinary message under
  // "email".
  co_return map_error(failure);
}

LoginErrors AuthService::map_error(const std::exception_ptr& failure) const {
  std::string message;
  if (auto* resolver = find_service<AppMessageResolver>()) {
    message = resolver->resolve_error(failure, "auth.login.failed").text;
  } else {
    message = std::string(kLastResortText);
  }
  const std::optional<int> code = error_code(failure);
  // These two codes put the same message under both fields; for example 20001 marks email and
  // password, while 21005 arriving from login_with_tokens marks only email.
  if (code == 20001 || code == 20007) return {{"email", message}, {"password", message}};
  return {{"email", message}};
}

// --- ending a session ----------------------------------------------------------

Work<void> AuthService::logout() {
  std::exception_ptr failure;
  try {
    // The server is asked first, while the user state is still in place. Its failure is kept
    // rather than thrown, so the local ending below runs either way.
    auto sign_out = ServiceLocator::instance().get<AuthUseCases>().logout();
    co_await std::move(sign_out);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = describe_failure(failure);
    log_problem(kLog, "sign-out on the server failed: " + text);
    if (auto* log = find_service<NetworkDebugLogStore>()) {
      log->log_error_object(text, "LOGOUT_FALLBACK", "/auth/logout", "AUTH");
    }
  }
  stop_session_services();
  clear_user_state();
  if (auto* workspace = find_service<WorkspaceSessionService>()) workspace->set_disconnected();
  auto remove = remove_logged_in();
  co_await std::move(remove);
  run_hook(&SessionHooks::refresh_cookie_banner);
}

Work<void> AuthService::erase_local_session() {
  // Comes before the user state and the stored tokens are erased, so the hook still runs with both
  // in place.
  run_hook(&SessionHooks::drop_push_registration);
  stop_session_services();
  clear_user_state();
  if (auto* workspace = find_service<WorkspaceSessionService>()) workspace->set_disconnected();
  std::exception_ptr failure;
  try {
    // A failure in either erasure is kept for the log, and the flag's removal and the banner
    // refresh still follow.
    if (auto* tokens = find_service<AuthTokenManager>()) {
      auto clear = tokens->clear();
      co_await std::move(clear);
    }
    if (auto* avatars = find_service<AvatarCache>()) {
      auto clear = avatars->clear();
      co_await std::move(clear);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) log_problem(kLog, "local session data not fully erased: " + describe_failure(failure));
  auto remove = remove_logged_in();
  co_await std::move(remove);
  run_hook(&SessionHooks::refresh_cookie_banner);
}

Work<void> AuthService::handle_session_expired(bool silent) {
  // The lambda is no coroutine itself: run_expiry copies `silent` into its own frame, so the flow
  // does not depend on the lambda staying alive.
  auto flow = expiry_.run([this, silent] { return run_expiry(silent); });
  co_await std::move(flow);
}

Task<void> AuthService::run_expiry(bool silent) {
  stop_session_services();
  clear_user_state();
  auto remove = remove_logged_in();
  co_await std::move(remove);
  auto* navigation = find_service<NavigationService>();
  // A function rather than a stored bool, because the route can change while the dialog is open;
  // it is asked again before navigating. Without a navigation service it answers false, so the
  // dialog can still show but no navigation follows.
  const auto on_login = [navigation] {
    return navigation && navigation->current_route() == std::optional<std::string>(kLoginRoute);
  };
  // The user state is already cleared when the dialog appears, so whatever is asked meanwhile sees
  // a signed-out user.
  if (!silent && !on_login()) {
    auto dialog = show_session_expired_dialog();
    co_await std::move(dialog);
  }
  if (navigation && !on_login()) {
    auto navigate = navigation->replace_all(kLoginRoute);
    co_await std::move(navigate);
  }
}

Work<void> AuthService::show_session_expired_dialog() {
  // An unset dialog completes at once, which lets the expiry flow go on to the login route.
  if (!expired_dialog_) co_return;
  auto dialog = expired_dialog_();
  co_await std::move(dialog);
}

// --- roles -------------------------------------------------------------------

bool AuthService::has_permission_sync(int bit) const {
  // Both tests are needed: set_stored_logged_in can make the user signed in before bootstrap has
  // supplied any role bits.
  if (!logged_in_ || !acl_) return false;
  return Acl::from_int64(*acl_).has(bit);
}

bool AuthService::has_permissions_any_sync(const std::vector<int>& bits) const {
  if (!logged_in_) return false;
  // Asked after the sign-in test and before the bits test: an empty list passes a signed-in user
  // whose bits are unknown, but not a signed-out one.
  if (bits.empty()) return true;
  if (!acl_) return false;
  return Acl::from_int64(*acl_).has_any(bits);
}

bool AuthService::has_permissions_all_sync(const std::vector<int>& bits) const {
  if (!logged_in_) return false;
  // Same order of tests as in the any variant; they differ only in the last step. A user holding
  // bit 1 but not 2, asked for {1, 2}, passes there and fails here.
  if (bits.empty()) return true;
  if (!acl_) return false;
  return Acl::from_int64(*acl_).has_all(bits);
}

// Catches its own failures, so sign-in and bootstrap carry on with an empty role table when the
// server cannot be read.
Task<void> AuthService::refresh_system_info() {
  auto& locator = ServiceLocator::instance();
  std::exception_ptr failure;
  try {
    auto read = locator.get<InfoUseCases>().get_acl_info();
    AclRoleTable table = co_await std::move(read);
    // Stored before the labels load, so the table is already readable during that wait.
    locator.get<SystemInfoService>().set_acl_list(std::move(table));
    if (auto* labels = find_service<AclPermissionLocalizer>()) {
      auto load = labels->ensure_loaded();
      co_await std::move(load);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // The labels' load included: any failure leaves an empty role table.
  log_problem(kLog, "role table not loaded: " + describe_failure(failure));
  if (auto* info = find_service<SystemInfoService>()) info->set_acl_list({});
}

Work<AclRoleTable> AuthService::get_acl_info() {
  if (!logged_in_) co_return AclRoleTable{};
  auto refresh = refresh_system_info();
  co_await std::move(refresh);
  // Reads back what the refresh has just stored; after a failed refresh that is the emptied table.
  auto* info = find_service<SystemInfoService>();
  co_return info ? info->acl_list() : AclRoleTable{};
}

// --- name and avatar ---------------------------------------------------------

void AuthService::update_current_user_name(const std::string& name) {
  // Changes only the name held in memory; a name of blanks alone becomes no name.
  user_name_ = non_empty(text::trim(name));
  user_info_version_.raise();
}

void AuthService::update_current_user_avatar_id(const std::string& avatar_id) {
  // The held bytes stay until they are refreshed or replaced. A download begun for the former id
  // is discarded when it answers, because the ids no longer match.
  avatar_id_ = non_empty(AvatarCache::normalize_id(avatar_id));
  user_info_version_.raise();
}

void AuthService::update_current_user_avatar_bytes(std::optional<std::vector<std::uint8_t>> bytes) {
  // Empty bytes are stored as none, so a present value always holds a picture's data.
  if (bytes && bytes->empty()) bytes.reset();
  avatar_bytes_ = std::move(bytes);
  user_info_version_.raise();
}

void AuthService::clear_current_user_avatar() {
  avatar_id_.reset();
  avatar_bytes_.reset();
  user_info_version_.raise();
}

bool AuthService::has_current_user_avatar() const {
  return avatar_bytes_ && !avatar_bytes_->empty();
}

Work<void> AuthService::refresh_current_user_avatar(std::optional<std::string> avatar_id, bool has_avatar) {
  if (!has_avatar) {
    avatar_bytes_.reset();
    user_info_version_.raise();
    co_return;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  std::exception_ptr failure;
  // Ticket, user id and avatar id are noted before the wait, to be compared after it. The user id
  // is needed besides the ticket because apply_user does not move sessions_ on: another user
  // applied without a clearing would leave the ticket current.
  const Generation::Ticket session = sessions_.current();
  const std::optional<std::string> user_id = user_id_;
  // The given id wins over the held one. It is normalised as avatar_id_ was when stored, so the
  // two can be compared below. An id that differs from the held one has its answer discarded, so a
  // new id must first go through update_current_user_avatar_id.
  const std::string id = AvatarCache::normalize_id(avatar_id ? *avatar_id : avatar_id_.value_or(""));
  try {
    auto download = ServiceLocator::instance().get<UserUseCases>().download_avatar(id);
    bytes = co_await std::move(download);
  } catch (...) {
    failure = std::current_exception();
  }
  // Answered for a session that has ended, another user or an avatar since
  // replaced: not the picture to show now.
  if (!sessions_.is_current(session) || user_id_ != user_id || avatar_id_.value_or("") != id) co_return;
  // Looked at only after the staleness check, so a late failure for a replaced avatar cannot drop
  // the bytes of the new one.
  if (failure) {
    log_problem(kLog, "avatar not loaded: " + describe_failure(failure));
    avatar_bytes_.reset();
    user_info_version_.raise();
    co_return;
  }
  update_current_user_avatar_bytes(std::move(bytes));
}

}  // namespace app
