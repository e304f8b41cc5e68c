/*
 * Carries out the administrators' account operations and keeps the rows on screen in step with
 * them. Edits, blocking and avatar changes mark the account's id busy, await the root service,
 * patch the held row and report through the notices. Removals and operations on the selection hand
 * the base class a callable that does the sending. The role list in roles_ decides both the labels
 * and which bits a save may change, and role_labels_ caches text derived from it, so a new role
 * list empties the cache. on_init comes before the operations, since it fills in the services that
 * were not passed to the constructor.
 */
#include "app/controller/apps/admin/member_list_controller.h"

#include <chrono>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

CatalogSetup member_setup() {
  CatalogSetup setup;
  setup.table_region = MemberListController::kTableRegion;
  setup.toolbar_region = MemberListController::kToolbarRegion;
  setup.dialogs_region = MemberListController::kDialogsRegion;
  setup.list_failed_key = "root.users_list.failed";
  setup.delete_failed_key = "root.delete_user.failed";
  setup.deleted_text_key = "admin_user_deleted";
  return setup;
}

// An empty held list counts as not loaded, so even a call that is not fresh then goes on to the
// server. Without the auth service the answer is an empty table, which roles_missing() reports and
// update_user_data refuses to save on.
Task<AclRoleTable> locator_roles(bool fresh) {
  auto& l = ServiceLocator::instance();
  if (!fresh && l.is_registered<SystemInfoService>()) {
    const auto& held = l.get<SystemInfoService>().acl_list();
    if (!held.empty()) co_return held;
  }
  if (!l.is_registered<AuthService>()) co_return AclRoleTable{};
  auto read = AuthService::instance().get_acl_info();
  co_return co_await std::move(read);
}

// Two outcomes only: the code "en" in any letter case gives "en", and everything else, a missing
// customizer or "de" alike, gives "ru".
std::string locator_language() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<ThemeCustomizer>()) return "ru";
  return ascii_lower(l.get<ThemeCustomizer>().current_language().code) == "en" ? "en" : "ru";
}

// Takes what follows the last dot, in lower case: "photo.old.JPG" gives "jpg". A name without a
// dot, or ending in one, gives an empty string, which the avatar type check then refuses.
std::string extension_of(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  return dot == std::string::npos ? std::string() : ascii_lower(file_name.substr(dot + 1));
}

}  // namespace

MemberListController::MemberListController(AppearanceNotifier& appearance, MemberListServices services,
                                           CatalogNotices notices)
    : PagedCatalogController(appearance, member_setup(), std::move(notices)),
      services_(std::move(services)) {}

// Fills only the services left empty, so those given to the constructor win. The base on_init runs
// last, so whatever it starts finds them in place.
void MemberListController::on_init() {
  auto& l = ServiceLocator::instance();
  // The controller does not own the root service; it keeps a plain pointer, which must stay valid
  // as long as the controller and its running tasks use it.
  if (!services_.root && l.is_registered<RootUseCases>()) services_.root = &l.get<RootUseCases>();
  if (!services_.roles) services_.roles = locator_roles;
  if (!services_.language) services_.language = locator_language;
  if (!services_.signed_in_user_id) {
    // The locator is asked at each call, not once here, so a later sign-in or change of account is
    // seen.
    services_.signed_in_user_id = []() -> std::optional<std::string> {
      if (!ServiceLocator::instance().is_registered<AuthService>()) return std::nullopt;
      return AuthService::instance().current_user_id();
    };
  }
  if (!services_.own_avatar_changed) {
    services_.own_avatar_changed = [](std::optional<std::string> id, std::vector<std::uint8_t> bytes) {
      if (!ServiceLocator::instance().is_registered<AuthService>()) return;
      auto& auth = AuthService::instance();
      // No id means the avatar was removed; the bytes are then ignored.
      if (!id) {
        auth.clear_current_user_avatar();
        return;
      }
      auth.update_current_user_avatar_id(*id);
      auth.update_current_user_avatar_bytes(std::move(bytes));
    };
  }
  // When no user service is registered the callable stays empty, and load_user_avatar_bytes
  // answers none instead of calling it.
  if (!services_.download_avatar && l.is_registered<UserUseCases>()) {
    UserUseCases* users = &l.get<UserUseCases>();
    services_.download_avatar = [users](std::string avatar_id, std::string user_id) {
      return users->download_avatar(std::move(avatar_id), std::move(user_id));
    };
  }
  MyController::on_init();
}

// Throws instead of returning null. Called inside an operation's try block, this ends as that
// operation's failure notice.
RootUseCases& MemberListController::root() {
  if (!services_.root) throw std::logic_error("The administrators' service is not available.");
  return *services_.root;
}

// --- roles -------------------------------------------------------------------

Task<void> MemberListController::load_roles(bool fresh) {
  // The new list is gathered in a local, so roles_ keeps its old content while the read is pending
  // and also when the read throws. The labels are dropped in the same step as the list is
  // replaced, because they were built from the old names.
  AclRoleTable roles;
  if (services_.roles) {
    auto read = services_.roles(fresh);
    roles = co_await std::move(read);
  }
  roles_ = std::move(roles);
  role_labels_.clear();
}

// Reads only the roles and redraws; the rows, the page and the selection are not touched here.
Work<void> MemberListController::refresh_acl_roles_from_server() {
  co_await load_roles(true);
  update_table_and_toolbar();
}

// The cache key is the acl value, not the user, so accounts with equal rights share one entry. The
// names follow the order of the role list: with roles "Reader" on bit 0 and "Editor" on bit 3, an
// acl of 9 gives "Reader, Editor". Roles with a negative bit number or a blank name are skipped,
// and an empty result is cached too.
std::string MemberListController::role_label(const User& user) const {
  if (auto it = role_labels_.find(user.acl); it != role_labels_.end()) return it->second;
  std::string label;
  const Acl acl = user.permissions();
  for (const auto& role : roles_) {
    const int bit = role_bit_number(role.bit);
    if (bit < 0 || !acl.has(bit)) continue;
    const std::string name = text::trim(role.name);
    if (name.empty()) continue;
    if (!label.empty()) label += ", ";
    label += name;
  }
  role_labels_[user.acl] = label;
  return label;
}

std::int64_t MemberListController::acl_from_bits(const std::set<int>& bits) {
  return Acl::from_bits(std::vector<int>(bits.begin(), bits.end())).to_int64();
}

// Bits that no role names are left out here; merged_acl puts them back when the user is saved.
std::set<int> MemberListController::listed_bits(std::int64_t value) const {
  std::set<int> bits;
  const Acl acl = Acl::from_int64(value);
  for (const auto& role : roles_) {
    const int bit = role_bit_number(role.bit);
    if (bit >= 0 && acl.has(bit)) bits.insert(bit);
  }
  return bits;
}

// A previous bit is dropped only when a listed role names it and it is not ticked. With roles on
// bits 1 and 4, a previous acl of bits 1, 4 and 9 and only 4 ticked, bit 1 goes and 9 stays: 16 +
// 512 = 528. With an empty role list nothing is named, so every previous bit is kept.
std::int64_t MemberListController::merged_acl(std::int64_t previous, const std::set<int>& ticked) const {
  std::set<int> bits = ticked;
  std::set<int> named;
  for (const auto& role : roles_) named.insert(role_bit_number(role.bit));
  for (int bit : Acl::from_int64(previous).bits()) {
    if (!named.count(bit)) bits.insert(bit);
  }
  return acl_from_bits(bits);
}

// --- paging --------------------------------------------------------------------

Task<CatalogPage<User>> MemberListController::list_page(int page, std::optional<std::string> search) {
  auto list = root().list_users(kPageSize, page, std::move(search));
  PaginatedUsers answer = co_await std::move(list);
  // The page number and the totals come from the server's answer, not from the request, so the
  // list shows the page that was really returned.
  co_return CatalogPage<User>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
}

Task<std::vector<std::string>> MemberListController::list_all_keys() {
  return root().list_user_ids(std::nullopt);
}

Task<std::vector<std::string>> MemberListController::list_matching_keys(std::string search) {
  return root().list_user_ids(std::move(search));
}

// A held role list is good enough here; refresh_acl_roles_from_server is the way to force a new
// read.
Task<void> MemberListController::on_start_over() {
  co_await load_roles(false);
}

// The header's refresh starts afresh: the selection goes with the rows.
Work<void> MemberListController::load_users() {
  clear_selection();
  // The roles come before the page, so role_label has its names when the new rows are shown.
  co_await load_roles(false);
  co_await load();
}

// --- one user ------------------------------------------------------------------

const char* MemberListController::refusal(const std::string& name, const std::string& email) {
  // Returns a null pointer when both values are acceptable. It expects a trimmed name and a
  // normalized email, as both callers prepare them; a name of blanks alone would otherwise pass.
  if (name.empty() || email.empty()) return "admin_name_email_required";
  if (!MyStringUtils::is_email(email)) return "invalid_email";
  return nullptr;
}

// Changes only the local row. The account may no longer be among the held rows once the server has
// answered, and then nothing happens.
void MemberListController::patch_user(const std::string& id, const UserChanges& changes) {
  if (const User* user = find(id)) replace_row(id, user->copy_with(changes));
}

Work<bool> MemberListController::create_user(std::int64_t acl, std::string email, std::string name) {
  co_await changes("change_user_create");
  name = text::trim(name);
  email = MyStringUtils::normalize_email(email);
  if (const char* key = refusal(name, email)) {
    notices().error_text(tr(TrKey(key)));
    co_return false;
  }
  // There is no id yet to mark busy, so a fixed key stands in for it; is_create_submitting reads
  // the same key.
  begin_busy(kCreateKey);
  bool ok = false;
  try {
    const std::string language = services_.language ? services_.language() : std::string("ru");
    auto create = root().create_user(email, name, acl, language);
    std::string id = co_await std::move(create);
    // Creating answers only the id, so the account is read back to get a complete row.
    auto read = root().get_user(std::move(id));
    User created = co_await std::move(read);
    // The new account goes on top whatever the paging, and a row with the same id is left out to
    // avoid a duplicate. A full page of 20 thus shows 21 rows until the list is loaded again.
    std::vector<User> next{created};
    for (const auto& user : rows()) {
      if (user.id != created.id) next.push_back(user);
    }
    set_rows(std::move(next));
    set_total(total() + 1);
    notices().info(tr("admin_user_created"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.create_user.failed");
  }
  // Placed after the catch-all, so the key is released on success and on failure alike.
  end_busy(kCreateKey);
  co_return ok;
}

Work<bool> MemberListController::update_user_data(std::set<int> ticked, std::string email, std::string name,
                                                  User user) {
  co_await changes("change_user_save");
  name = text::trim(name);
  email = MyStringUtils::normalize_email(email);
  if (const char* key = refusal(name, email)) {
    notices().error_text(tr(TrKey(key)));
    co_return false;
  }
  // Without the role list every role would look unticked: saving then
  // would strip the account of all of them.
  if (roles_missing()) {
    notices().error_text(tr("admin_roles_unavailable"));
    co_return false;
  }
  // The unlisted bits come from the `user` passed in, that is, from the account as the caller held
  // it.
  const std::int64_t acl = merged_acl(user.acl, ticked);
  begin_busy(user.id);
  bool ok = false;
  try {
    auto send = root().update_user(user.id, email, name, acl);
    std::string answered = co_await std::move(send);
    (void)answered;
    role_labels_.clear();
    // The row takes the values that were sent, since the server's answer is not used. Fields not
    // named here keep their content.
    patch_user(user.id, UserChanges{.acl = acl, .email = email, .name = name});
    notices().info(tr("admin_user_updated"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_user.failed");
  }
  end_busy(user.id);
  co_return ok;
}

// The direction comes from the `user` passed in, not from the current row: a blocked one is sent
// block = false.
Work<void> MemberListController::toggle_user_blocked(User user) {
  const bool block = !user.blocked;
  const char* change = block ? "change_user_block" : "change_user_unblock";
  co_await changes(change);
  begin_busy(user.id);
  try {
    auto send = root().toggle_block(user.id, block);
    co_await std::move(send);
    // Inside this block the local `changes` hides the member function of the same name.
    UserChanges changes{.blocked = block};
    if (block) {
      // This time is the local clock's, shown until the row is read from the server again.
      changes.blocked_at = DateTime::from_time_point(std::chrono::system_clock::now());
    } else {
      changes.clear_blocked_at = true;
    }
    patch_user(user.id, changes);
    notices().info(tr(TrKey(block ? "admin_user_blocked" : "admin_user_unblocked")));
  } catch (...) {
    notices().error(std::current_exception(), block ? "root.block_user.failed" : "root.unblock_user.failed");
  }
  end_busy(user.id);
}

Work<bool> MemberListController::erase_user(User user, std::string reason) {
  co_await changes("change_user_erase");
  RootUseCases* r = &root();
  // The callable holds its own copies of the id and the reason, so it does not depend on this
  // method's parameters.
  std::function<Task<void>()> send = [r, id = user.id, reason] { return r->erase_user(id, reason); };
  auto run = remove_one(user.id, std::move(send), "admin_user_deleted", "root.delete_user.failed");
  co_return co_await std::move(run);
}

Work<bool> MemberListController::delete_user(User user, std::string reason) {
  co_await changes("change_user_delete");
  RootUseCases* r = &root();
  // Differs from erase_user only in the root call; the user sees the same texts for both.
  std::function<Task<void>()> send = [r, id = user.id, reason] { return r->delete_user(id, reason); };
  auto run = remove_one(user.id, std::move(send), "admin_user_deleted", "root.delete_user.failed");
  co_return co_await std::move(run);
}

// The base class's deletion hooks carry no reason, so both are closed; accounts are removed
// through the methods that take one.
Task<void> MemberListController::delete_single(std::string) {
  throw std::logic_error("An account is erased with a reason.");
  // Never reached, but it makes the function a coroutine. Without it the exception would leave at
  // the call itself instead of through the task.
  co_return;
}

Task<BatchResult> MemberListController::delete_batch(std::vector<std::string>) {
  throw std::logic_error("Accounts are erased with a reason.");
  co_return BatchResult{};
}

Work<bool> MemberListController::change_password_admin(std::string password, std::string user_id) {
  co_await changes("change_user_password");
  // Sent as typed, as the sign-in and the registration send it; a password
  // of blanks alone is no password.
  if (text::trim(password).empty()) {
    notices().error_text(tr("admin_new_password_required"));
    co_return false;
  }
  begin_busy(user_id);
  bool ok = false;
  try {
    auto send = root().change_password_admin(user_id, password);
    co_await std::move(send);
    notices().info(tr("admin_password_changed"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.change_password.failed");
  }
  end_busy(user_id);
  co_return ok;
}

Work<bool> MemberListController::upload_user_avatar(std::vector<std::uint8_t> bytes, std::string file_name,
                                                    std::string user_id) {
  co_await changes("change_user_avatar_upload");
  static const std::set<std::string> kTypes{"jpg", "jpeg", "png", "gif", "webp"};
  if (!kTypes.count(extension_of(file_name))) {
    notices().error_text(tr("profile_avatar_invalid_type"));
    co_return false;
  }
  // A file of exactly kMaxAvatarBytes is still accepted. Both checks come before the busy mark, so
  // a refusal leaves nothing to release.
  if (bytes.size() > kMaxAvatarBytes) {
    notices().error_text(tr("profile_avatar_too_large"));
    co_return false;
  }
  begin_busy(user_id);
  bool ok = false;
  try {
    // The bytes are not moved here because they are needed again below for the signed-in user's
    // own avatar.
    auto send = root().upload_user_avatar(user_id, bytes, file_name);
    UserAvatar avatar = co_await std::move(send);
    UserChanges changes;
    // An empty id in the answer means the row has no avatar, which needs the clearing flag, not an
    // empty id.
    if (avatar.id.empty()) {
      changes.clear_avatar_id = true;
    } else {
      changes.avatar_id = avatar.id;
    }
    patch_user(user_id, changes);
    // An administrator may be editing their own account; the session's copy of the avatar must
    // then change along with the row.
    const auto self = services_.signed_in_user_id ? services_.signed_in_user_id() : std::nullopt;
    if (self && *self == user_id && services_.own_avatar_changed)
      services_.own_avatar_changed(avatar.id, std::move(bytes));
    if (notices().event) notices().event("profile.avatar.uploaded");
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "user.upload_avatar.failed");
  }
  end_busy(user_id);
  co_return ok;
}

Work<bool> MemberListController::delete_user_avatar(std::string user_id) {
  co_await changes("change_user_avatar_delete");
  begin_busy(user_id);
  bool ok = false;
  try {
    auto send = root().delete_user_avatar(user_id);
    co_await std::move(send);
    patch_user(user_id, UserChanges{.clear_avatar_id = true});
    // As after an upload, but no id and no bytes are passed, which the default callable takes as
    // clearing the session's avatar.
    const auto self = services_.signed_in_user_id ? services_.signed_in_user_id() : std::nullopt;
    if (self && *self == user_id && services_.own_avatar_changed)
      services_.own_avatar_changed(std::nullopt, {});
    if (notices().event) notices().event("profile.avatar.deleted");
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "user.delete_avatar.failed");
  }
  end_busy(user_id);
  co_return ok;
}

Work<std::optional<std::vector<std::uint8_t>>> MemberListController::load_user_avatar_bytes(
    std::string user_id, std::string avatar_id) {
  // Fails quietly: no notice and no busy key, and an empty download counts as no picture.
  if (avatar_id.empty() || !services_.download_avatar) co_return std::nullopt;
  try {
    // The callable takes the avatar id first, the reverse of this method's order. Both are
    // strings, so the compiler would not catch a swap.
    auto download = services_.download_avatar(std::move(avatar_id), std::move(user_id));
    std::vector<std::uint8_t> bytes = co_await std::move(download);
    if (!bytes.empty()) co_return bytes;
  } catch (...) {
    // A missing picture keeps its placeholder.
  }
  co_return std::nullopt;
}

// --- the selection ---------------------------------------------------------------

bool MemberListController::reason_ready(const std::string& reason) {
  // Blanks at the ends do not count: "  abcd " has four characters and is not ready. The erase and
  // delete methods send the reason as given, so callers check it here first.
  return text::length(text::trim(reason)) >= 5;
}

namespace {

// One call for all the ids, counted as done for each of them.
Task<BatchResult> send_counted(std::function<Task<void>(std::vector<std::string>)> send,
                               std::vector<std::string> ids) {
  // Counted before the ids are moved away. Three ids give a result of 3 once the call succeeds; if
  // it throws, no count is returned.
  const auto count = static_cast<std::int64_t>(ids.size());
  auto run = send(std::move(ids));
  co_await std::move(run);
  co_return BatchResult{count, {}};
}

}  // namespace

Task<void> MemberListController::bulk(std::function<Task<void>(std::vector<std::string>)> send,
                                      const char* done_key, const char* failed_key) {
  // This lambda is not a coroutine itself. send_counted takes `send` by value, so the running task
  // has its own copy and does not rely on the lambda staying alive.
  std::function<Task<BatchResult>(std::vector<std::string>)> batch = [send](std::vector<std::string> ids) {
    return send_counted(send, std::move(ids));
  };
  auto run = run_on_selection(std::move(batch), done_key, failed_key);
  co_await std::move(run);
}

Work<void> MemberListController::erase_selected_users(std::string reason) {
  co_await changes("change_users_erase");
  RootUseCases* r = &root();
  std::function<Task<void>(std::vector<std::string>)> send = [r, reason](std::vector<std::string> ids) {
    return r->erase_users_array(std::move(ids), reason);
  };
  co_await bulk(std::move(send), "admin_user_deleted", "root.delete_array.failed");
}

// No row is patched here, unlike in toggle_user_blocked; what follows the call is left to
// run_on_selection.
Work<void> MemberListController::block_selected_users() {
  co_await changes("change_users_block");
  RootUseCases* r = &root();
  std::function<Task<void>(std::vector<std::string>)> send = [r](std::vector<std::string> ids) {
    return r->block_users_array(std::move(ids));
  };
  co_await bulk(std::move(send), "admin_user_blocked", "root.block_array.failed");
}

Work<void> MemberListController::unblock_selected_users() {
  co_await changes("change_users_unblock");
  RootUseCases* r = &root();
  std::function<Task<void>(std::vector<std::string>)> send = [r](std::vector<std::string> ids) {
    return r->unblock_users_array(std::move(ids));
  };
  co_await bulk(std::move(send), "admin_user_unblocked", "root.unblock_array.failed");
}

}  // namespace app
