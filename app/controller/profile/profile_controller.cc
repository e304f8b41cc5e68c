/*
 * Carries out the profile's operations as coroutines that check their input, raise a busy flag,
 * await the server and lower the flag again, calling update() at both changes so the view can
 * follow. Exceptions are stored and handled after the catch block, because co_await is not allowed
 * inside a handler. load_profile is the common refresh: it runs at the start, after a saved name
 * and after a confirmed e-mail. Account deletion keeps its pending challenge in SelfDeletionState,
 * whose scope also runs the work that must outlast the controller.
 */
#include "app/controller/profile/profile_controller.h"

#include <algorithm>
#include <coroutine>

#include "app/controller/auth/auth_errors.h"
#include "app/controller/profile/self_deletion_state.h"
#include "app/core/async/clock.h"
#include "app/core/async/sleep.h"
#include "app/core/navigation/navigation_service.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

constexpr Clock::Duration kRoleListLimit{8000};

// The role table read from the server, or an empty one when the read has
// not finished within the limit (the read then goes on unheeded).
struct RoleListWait {
  bool finished = false;
  AclRoleTable roles;
  std::coroutine_handle<> waiter;
  std::unique_ptr<TimerHandle> timer;

  // Called by both the reply and the timer; the first call wins and the later one is dropped. The
  // waiter is taken out before it is resumed, since resuming may destroy the awaiter, whose
  // destructor looks at that field.
  void finish(AclRoleTable result) {
    if (finished) return;
    finished = true;
    roles = std::move(result);
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
};

// Suspends one coroutine until the shared wait is finished by the reply or by the time limit. It
// holds the wait jointly with fetch_roles, so either side may go first.
class RoleListAwaiter {
 public:
  RoleListAwaiter(std::shared_ptr<RoleListWait> wait, Clock& clock, Clock::Duration limit)
      : wait_(std::move(wait)), clock_(clock), limit_(limit) {}
  RoleListAwaiter(const RoleListAwaiter&) = delete;
  RoleListAwaiter& operator=(const RoleListAwaiter&) = delete;
  // If the suspended coroutine is destroyed, its handle is withdrawn here; otherwise a late
  // finish() would resume a frame that no longer exists.
  ~RoleListAwaiter() {
    if (wait_->waiter == handle_) wait_->waiter = {};
  }
  // When the reply is already there, the coroutine does not suspend and no timer is started.
  bool await_ready() const noexcept { return wait_->finished; }
  void await_suspend(std::coroutine_handle<> h) {
    handle_ = h;
    wait_->waiter = h;
    // The wait owns the timer, so a callback owning the wait would form a cycle and keep both
    // alive. On expiry the callback finishes with an empty table.
    std::weak_ptr<RoleListWait> weak = wait_;
    wait_->timer = clock_.start_timer(limit_, [weak] {
      if (auto w = weak.lock()) w->finish({});
    });
  }
  AclRoleTable await_resume() { return wait_->roles; }

 private:
  std::shared_ptr<RoleListWait> wait_;
  Clock& clock_;
  Clock::Duration limit_;
  std::coroutine_handle<> handle_;
};

// A failed read counts as an empty table, and finish() is still called, so the waiting side goes
// on at once instead of sitting out the limit.
Task<void> fetch_roles(std::shared_ptr<RoleListWait> wait) {
  AclRoleTable roles;
  try {
    auto read = AuthService::instance().get_acl_info();
    roles = co_await std::move(read);
  } catch (...) {
    roles.clear();
  }
  wait->finish(std::move(roles));
}

// Rethrows the stored exception to learn its type, so `error` must not be null. An ApiException
// without a code, or with a code outside the four listed, does not count as a session failure.
bool is_session_failure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SessionExpiredException&) {
    return true;
  } catch (const ApiException& e) {
    if (!e.code) return false;
    const int code = *e.code;
    return code == 20000 || code == 20002 || code == 20003 || code == 20004;
  } catch (...) {
    return false;
  }
}

// Text made only of blanks gives an empty string. For " Ann " begin is 1 and end is 3, so three
// characters from index 1 remain: "Ann".
std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(begin, end - begin + 1);
}

AppTooltipNotifier& notifier() {
  return ServiceLocator::instance().get<AppTooltipNotifier>();
}

// After a deletion: the sign-in page in place of every page, then the
// farewell once that page has had its first turn. Runs in a process-wide
// scope, since the navigation takes the views of the profile away.
Task<void> open_sign_in_after_deletion() {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<NavigationService>()) {
    auto go = locator.get<NavigationService>().replace_all("/auth/login");
    co_await std::move(go);
  }
  co_await yield_to_loop();
  notifier().show_resolved(
      ResolvedAppMessage{AppMessageStatus::info, tr("profile_delete_done"), std::nullopt});
}

Task<void> cancel_on_server() {
  try {
    auto cancel = ServiceLocator::instance().get<UserUseCases>().cancel_self_deletion();
    co_await std::move(cancel);
  } catch (...) {
    // A request that cannot be cancelled runs out on the server.
  }
}

}  // namespace

SelfDeletionState& SelfDeletionState::instance() {
  return ServiceLocator::instance().get<SelfDeletionState>();
}

// Looks at the name only, not at the content. "photo.tar.PNG" has its last point at index 9, so
// "PNG" is lowered to "png" and accepted; "png" without a point and "photo." with nothing after it
// are refused.
bool is_avatar_file_name(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = file_name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static const char* const kAllowed[] = {"jpg", "jpeg", "png", "gif", "webp"};
  return std::any_of(std::begin(kAllowed), std::end(kAllowed),
                     [&](const char* allowed) { return extension == allowed; });
}

ProfileController::ProfileController(AppearanceNotifier& appearance) : MyController(appearance) {}

ProfileController::~ProfileController() = default;

void ProfileController::on_init() {
  auto& locator = ServiceLocator::instance();
  // Both pointers must be set before load_profile is spawned, because read_profile dereferences
  // users_.
  auth_ = &locator.get<AuthUseCases>();
  users_ = &locator.get<UserUseCases>();
  MyController::on_init();
  scope_.spawn(load_profile());
}

// The session may know of an avatar before the account has been read here; an id that is present
// but empty counts as none.
bool ProfileController::has_avatar() const {
  return AuthService::instance().has_current_user_avatar() || (avatar_id_ && !avatar_id_->empty());
}

void ProfileController::show_error(const std::exception_ptr& error, const char* fallback_key) {
  notifier().show_error_from_exception(error, fallback_key);
}

void ProfileController::show_text_error(const char* key) {
  notifier().show_error_text(tr(TrKey(key)));
}

// Callers show their own error only when this answers false, so an ended session is not reported a
// second time as a failed operation.
Task<bool> ProfileController::handle_auth_failure(std::exception_ptr error) {
  if (!is_session_failure(error)) co_return false;
  auto expiry = AuthService::instance().handle_session_expired(false);
  co_await std::move(expiry);
  co_return true;
}

Task<std::vector<ProfileAclItem>> ProfileController::read_access_rights(std::int64_t acl) {
  auto& locator = ServiceLocator::instance();
  AclRoleTable roles = locator.get<SystemInfoService>().acl_list();
  // The table already held by the system info is preferred; the server is asked only when that one
  // is empty. If the read fails or the limit passes, `roles` stays empty and the result is an
  // empty list, not an error.
  if (roles.empty()) {
    auto wait = std::make_shared<RoleListWait>();
    scope_.spawn(fetch_roles(wait));
    RoleListAwaiter waiting(wait, locator.get<Clock>(), kRoleListLimit);
    roles = co_await waiting;
  }
  auto& localizer = locator.get<AclPermissionLocalizer>();
  auto ensure = localizer.ensure_loaded();
  co_await std::move(ensure);
  const Acl held = Acl::from_int64(acl);
  std::vector<ProfileAclItem> items;
  // The items keep the order of the role table; roles whose bit the account does not hold are left
  // out.
  for (const auto& role : roles) {
    if (!held.has(role_bit_number(role.bit))) continue;
    items.push_back({localizer.resolve_role_name(role), localizer.resolve_role_description(role)});
  }
  co_return items;
}

// Fills the fields first, then the session, and reads the access rights last, so an exception in a
// later step leaves the earlier values in place. The name field is overwritten too, including text
// typed but not saved.
Task<void> ProfileController::read_profile() {
  auto read = users_->get_current_user();
  User user = co_await std::move(read);
  email_ = MyStringUtils::normalize_email(user.email);
  email_verified_ = user.vemail;
  name_->set_text(user.name);
  avatar_id_ = user.avatar_id;
  has_password_ = user.has_password;
  auto& session = AuthService::instance();
  session.update_current_user_name(user.name);
  // A missing avatar id becomes an empty string for the session, and the refresh below is told
  // through its second argument whether there is an id.
  const std::string avatar = user.avatar_id.value_or("");
  session.update_current_user_avatar_id(avatar);
  auto refresh = session.refresh_current_user_avatar(avatar, !avatar.empty());
  co_await std::move(refresh);
  auto rights = read_access_rights(user.acl);
  access_rights_ = co_await std::move(rights);
}

// A failure of the read is shown here and not passed on, so operations that await this as their
// last step still count as successful when only the reload failed.
Work<void> ProfileController::load_profile() {
  loading_ = true;
  update();
  std::exception_ptr failure;
  try {
    auto read = read_profile();
    co_await std::move(read);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto expired = handle_auth_failure(failure);
    const bool handled = co_await std::move(expired);
    if (!handled) show_error(failure, "user.get.not_found");
  }
  loading_ = false;
  update();
}

Work<bool> ProfileController::save_profile_and_close_dialog_on_result() {
  co_await changes("change_profile_save");
  const std::string name = trimmed(name_->text());
  if (name.empty()) {
    show_text_error("profile_name_required");
    co_return false;
  }
  // Raised only after the name check, so the early return above has no flag to lower.
  saving_ = true;
  update();
  std::exception_ptr failure;
  try {
    auto save = users_->update_name(name);
    User saved = co_await std::move(save);
    (void)saved;
    // Set from the trimmed name just accepted by the server, so the session has it even if the
    // reload below fails.
    AuthService::instance().update_current_user_name(name);
    auto reload = load_profile();
    co_await std::move(reload);
    notifier().show_event("profile.settings.saved");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) show_error(failure, "user.update_name.failed");
  saving_ = false;
  update();
  co_return true;
}

Work<bool> ProfileController::change_password(std::string confirmation, std::string new_password,
                                              std::string current_password) {
  co_await changes("change_password");
  // Passwords go as typed, as the sign-in and the registration send them
  // (a blank at either end may be part of one); blanks alone are none.
  auto blank = [](const std::string& text) { return trimmed(text).empty(); };
  // The current password is required only when the account has one; setting a first password sends
  // an empty string in its place.
  if (blank(new_password) || blank(confirmation) || (has_password_ && blank(current_password))) {
    show_text_error("profile_password_fields_required");
    co_return false;
  }
  // The comparison has to come before the call below, which moves both strings away.
  if (new_password != confirmation) {
    show_text_error("profile_password_mismatch");
    co_return false;
  }
  changing_password_ = true;
  update();
  std::exception_ptr failure;
  try {
    auto change = users_->change_password(has_password_ ? std::move(current_password) : std::string(),
                                          std::move(new_password), std::move(confirmation));
    co_await std::move(change);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    show_error(failure, "user.change_password.failed");
  } else {
    // After a first password has been set, the next change asks for the current one.
    has_password_ = true;
    notifier().show_event("profile.password.changed");
  }
  changing_password_ = false;
  update();
  co_return !failure;
}

Work<bool> ProfileController::request_email_verification_code() {
  co_await changes("change_email_code_request");
  // An address already verified answers true without sending another code.
  if (email_verified_) co_return true;
  if (email_.empty()) {
    show_text_error("profile_email_not_found");
    co_return false;
  }
  sending_code_ = true;
  update();
  std::exception_ptr failure;
  try {
    // Interface languages other than "en" are sent as "ru"; "de", for example, becomes "ru".
    const std::string language = interface_language() == "en" ? "en" : "ru";
    auto send = auth_->resend_verification_email(email_, language);
    co_await std::move(send);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) show_error(failure, "auth.verify.failed");
  sending_code_ = false;
  update();
  co_return !failure;
}

Work<bool> ProfileController::confirm_email_code(std::string code) {
  co_await changes("change_email_confirm");
  code = trimmed(code);
  if (email_.empty()) {
    show_text_error("profile_email_not_found");
    co_return false;
  }
  if (code.empty()) {
    show_text_error("profile_verification_code_required");
    co_return false;
  }
  confirming_code_ = true;
  update();
  std::exception_ptr failure;
  try {
    auto verify = auth_->verify_email(email_, code);
    co_await std::move(verify);
    // The reload is what brings the new verified state into email_verified_; this method does not
    // set it itself.
    auto reload = load_profile();
    co_await std::move(reload);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) show_error(failure, "auth.verify.failed");
  confirming_code_ = false;
  update();
  co_return !failure;
}

Work<bool> ProfileController::upload_avatar(std::vector<std::uint8_t> bytes, std::string file_name) {
  co_await changes("change_avatar_upload");
  if (!is_avatar_file_name(file_name)) {
    show_text_error("profile_avatar_invalid_type");
    co_return false;
  }
  // Exactly 5242880 bytes (5 * 1024 * 1024) still pass; one more is refused before anything is
  // sent.
  if (bytes.size() > kMaxAvatarBytes) {
    show_text_error("profile_avatar_too_large");
    co_return false;
  }
  avatar_busy_ = true;
  update();
  std::exception_ptr failure;
  try {
    // `bytes` is not moved here, because the session takes over the same picture once the upload
    // has succeeded.
    auto upload = users_->upload_avatar(bytes, file_name);
    UserAvatar stored = co_await std::move(upload);
    avatar_id_ = stored.id;
    auto& session = AuthService::instance();
    session.update_current_user_avatar_id(stored.id);
    session.update_current_user_avatar_bytes(std::move(bytes));
    notifier().show_event("profile.avatar.uploaded");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto expired = handle_auth_failure(failure);
    const bool handled = co_await std::move(expired);
    if (!handled) show_error(failure, "user.upload_avatar.failed");
  }
  avatar_busy_ = false;
  update();
  co_return !failure;
}

Work<bool> ProfileController::delete_avatar() {
  co_await changes("change_avatar_delete");
  if (!has_avatar()) co_return true;
  avatar_busy_ = true;
  update();
  std::exception_ptr failure;
  try {
    auto remove = users_->delete_avatar();
    co_await std::move(remove);
    // The local id and the session's avatar are dropped only after the server has deleted the
    // picture, so a refusal leaves both as they were.
    avatar_id_.reset();
    AuthService::instance().clear_current_user_avatar();
    notifier().show_event("profile.avatar.deleted");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto expired = handle_auth_failure(failure);
    const bool handled = co_await std::move(expired);
    if (!handled) show_error(failure, "user.delete_avatar.failed");
  }
  avatar_busy_ = false;
  update();
  co_return !failure;
}

Work<std::optional<SelfDeletionChallenge>> ProfileController::request_account_deletion() {
  co_await changes("change_account_deletion_request");
  deleting_ = true;
  update();
  std::optional<SelfDeletionChallenge> challenge;
  std::exception_ptr failure;
  try {
    auto request = users_->request_self_deletion(interface_language());
    challenge = co_await std::move(request);
    SelfDeletionState::instance().set_pending_challenge(challenge);
  } catch (...) {
    failure = std::current_exception();
    // The challenge may already be assigned when storing it throws, so it is reset to make a
    // failure always answer nothing.
    challenge.reset();
  }
  if (failure) show_error(failure, "user.delete.failed");
  deleting_ = false;
  update();
  co_return challenge;
}

Work<bool> ProfileController::confirm_account_deletion(std::string code, std::string password) {
  co_await changes("change_account_deletion_confirm");
  deleting_ = true;
  update();
  std::exception_ptr failure;
  try {
    // An empty password is sent as an absent value, not as an empty string.
    std::optional<std::string> sent_password;
    if (!password.empty()) sent_password = std::move(password);
    auto confirm = users_->confirm_self_deletion(std::move(code), std::move(sent_password));
    co_await std::move(confirm);
  } catch (...) {
    failure = std::current_exception();
  }
  // On a refusal the pending challenge and the local session are left untouched, so the user can
  // try another code.
  if (failure) {
    show_error(failure, "user.delete.failed");
    deleting_ = false;
    update();
    co_return false;
  }
  // Reached only after the server has confirmed. The local session is erased before the sign-in
  // page is opened, and deleting_ stays raised until then.
  SelfDeletionState::instance().clear();
  auto erase = AuthService::instance().erase_local_session();
  co_await std::move(erase);
  SelfDeletionState::instance().scope().spawn(open_sign_in_after_deletion());
  deleting_ = false;
  update();
  co_return true;
}

void ProfileController::cancel_account_deletion() {
  auto& state = SelfDeletionState::instance();
  // Clearing first is fine, since the server call takes nothing from this state.
  state.clear();
  state.scope().spawn(cancel_on_server());
}

}  // namespace app
