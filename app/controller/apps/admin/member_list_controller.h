// The service administrators' user list ("/app/contact/member_list" and
// "/app/ws/admin/users"): every account of the service, paged from the
// server with the table's search, selected, created, edited, blocked,
// erased or hard-deleted one by one or as a selection, given a new password
// or avatar. The paging, selection and busy keys are the catalogue lists'
// (PagedCatalogController); this adds the role list and the accounts'
// operations. No GTK.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/controller/profile/image_picker.h"
#include "app/core/async/work.h"
#include "app/domain/entities/user_audit.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

class RootUseCases;

// What the list needs beyond the administrators' use cases; each is taken
// from the service locator when left empty.
struct MemberListServices {
  RootUseCases* root = nullptr;
  // The service's role list: the one already held unless `fresh`, else read
  // from the server (empty when it cannot be read).
  std::function<Task<AclRoleTable>(bool fresh)> roles;
  std::function<std::string()> language;  // "en" or "ru"
  std::function<std::optional<std::string>()> signed_in_user_id;
  // The signed-in user's own avatar changed: the new id and bytes, or none.
  std::function<void(std::optional<std::string> id, std::vector<std::uint8_t> bytes)> own_avatar_changed;
  // A user's avatar bytes (from the avatar cache when held).
  std::function<Task<std::vector<std::uint8_t>>(std::string avatar_id, std::string user_id)> download_avatar;
};

class MemberListController : public PagedCatalogController<User, std::string> {
 public:
  static constexpr const char* kTableRegion = "member_list_table";
  static constexpr const char* kToolbarRegion = "member_list_toolbar";
  static constexpr const char* kDialogsRegion = "member_list_dialogs";
  static constexpr const char* kCreateKey = "__create_user__";
  static constexpr int kPageSize = 20;
  static constexpr std::size_t kMaxAvatarBytes = app::kMaxAvatarBytes;

  MemberListController(AppearanceNotifier& appearance, MemberListServices services = {},
                       CatalogNotices notices = catalog_notices());

  void on_init() override;
  // As the header's reload does: the role list, then page 1.
  void reload_after_change() override { run_detached(*this, load_users()); }

  // --- state ---------------------------------------------------------------
  const std::vector<AclRole>& acl_roles() const noexcept { return roles_; }
  // The role list could not be had: a save would strip roles, so it is refused.
  bool roles_missing() const noexcept { return roles_.empty(); }
  bool is_create_submitting() const { return is_busy(kCreateKey); }
  // The names of the listed roles the user holds, joined with ", "; kept
  // per acl until the role list is reloaded or a user is edited.
  std::string role_label(const User& user) const;
  // The signed 64-bit set of `bits` (numbers outside 0..63 ignored).
  static std::int64_t acl_from_bits(const std::set<int>& bits);
  // The bits of `acl` that the roles name, as the role selector ticks them.
  std::set<int> listed_bits(std::int64_t acl) const;
  // The acl to send: the ticked listed bits, and every bit of `previous`
  // that no listed role names (the selector never showed them).
  std::int64_t merged_acl(std::int64_t previous, const std::set<int>& ticked) const;

  // --- loading -------------------------------------------------------------
  // The header's reload: the role list, then page 1.
  Work<void> load_users();
  // The role list read again from the server.
  Work<void> refresh_acl_roles_from_server();

  // --- one user --------------------------------------------------------------
  Work<bool> create_user(std::int64_t acl, std::string email, std::string name);
  // `ticked`: the roles' bits as the dialog shows them.
  Work<bool> update_user_data(std::set<int> ticked, std::string email, std::string name, User user);
  Work<void> toggle_user_blocked(User user);
  Work<bool> erase_user(User user, std::string reason);
  Work<bool> delete_user(User user, std::string reason);
  Work<bool> change_password_admin(std::string password, std::string user_id);
  Work<bool> upload_user_avatar(std::vector<std::uint8_t> bytes, std::string file_name, std::string user_id);
  Work<bool> delete_user_avatar(std::string user_id);
  // Nothing when the user has no picture or it cannot be had.
  Work<std::optional<std::vector<std::uint8_t>>> load_user_avatar_bytes(std::string user_id,
                                                                        std::string avatar_id);

  // --- the selection -------------------------------------------------------
  Work<void> erase_selected_users(std::string reason);
  Work<void> block_selected_users();
  Work<void> unblock_selected_users();

  // Five characters or more once trimmed.
  static bool reason_ready(const std::string& reason);

 protected:
  std::string key_of(const User& user) const override { return user.id; }
  Task<CatalogPage<User>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<std::vector<std::string>> list_matching_keys(std::string search) override;
  Task<void> delete_single(std::string id) override;
  Task<BatchResult> delete_batch(std::vector<std::string> ids) override;
  Task<void> on_start_over() override;

 private:
  RootUseCases& root();
  Task<void> load_roles(bool fresh);
  // Empty when valid, else the refusal's text key.
  static const char* refusal(const std::string& name, const std::string& email);
  void patch_user(const std::string& id, const UserChanges& changes);
  // The ids as sent; the root service answers no count of its own.
  Task<void> bulk(std::function<Task<void>(std::vector<std::string>)> send, const char* done_key,
                  const char* failed_key);

  MemberListServices services_;
  std::vector<AclRole> roles_;
  mutable std::map<std::int64_t, std::string> role_labels_;
};

}  // namespace app
