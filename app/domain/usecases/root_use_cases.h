// What the administrators' user management, the user audit and the
// broadcast user picker call.
#pragma once

#include "app/domain/repositories/root_repository.h"

namespace app {

// Gives the administrators' screens one object to call for users, their avatars, blocking, removal
// and audit data. Each method hands its arguments to a repository method and returns that method's
// task without awaiting it, so results and failures reach the caller through that task. The
// methods aren't coroutines: their parameters are gone once they return, so the repository must
// own what its task still needs. The object keeps no state besides the repository reference.
class RootUseCases {
 public:
  explicit RootUseCases(RootRepository& repository) : repository_(repository) {}

  // Unsorted; every user when no search is given.
  Task<PaginatedUsers> list_users(std::int32_t limit, std::int32_t page,
                                  std::optional<std::string> search = std::nullopt) {
    // `limit` comes before `page`, and both are 32-bit integers, so a swapped pair still compiles.
    // Neither is range-checked here, and an empty search string is passed on as a present value,
    // not as an absent one.
    return repository_.list_users(limit, page, std::move(search));
  }
  Task<User> get_user(std::string user_id) { return repository_.get_user(std::move(user_id)); }
  // `language`: the interface language code. Answers the new user's id.
  Task<std::string> create_user(std::string email, std::string name, std::int64_t acl, std::string language) {
    return repository_.create_user(std::move(email), std::move(name), acl, std::move(language));
  }
  Task<std::string> update_user(std::string user_id, std::string email, std::string name, std::int64_t acl) {
    // All three strings share one type, so the order id, email, name is kept only by care at the
    // call site.
    return repository_.update_user(std::move(user_id), std::move(email), std::move(name), acl);
  }
  Task<void> change_password_admin(std::string user_id, std::string new_password) {
    return repository_.change_password_admin(std::move(user_id), std::move(new_password));
  }
  Task<UserAvatar> upload_user_avatar(std::string user_id, std::vector<std::uint8_t> data,
                                      std::string filename) {
    return repository_.upload_user_avatar(std::move(user_id), std::move(data), std::move(filename));
  }
  Task<void> delete_user_avatar(std::string user_id) {
    return repository_.delete_user_avatar(std::move(user_id));
  }
  Task<void> delete_user(std::string user_id, std::string reason) {
    return repository_.delete_user(std::move(user_id), std::move(reason));
  }
  Task<void> erase_user(std::string user_id, std::string reason) {
    return repository_.erase_user(std::move(user_id), std::move(reason));
  }
  // Blocks when `block`, else unblocks.
  Task<void> toggle_block(std::string user_id, bool block) {
    // Only the chosen arm runs, so `user_id` is moved from once: true calls block_user alone,
    // false calls unblock_user alone.
    return block ? repository_.block_user(std::move(user_id)) : repository_.unblock_user(std::move(user_id));
  }
  Task<void> block_users_array(std::vector<std::string> user_ids) {
    return repository_.block_users_array(std::move(user_ids));
  }
  Task<void> unblock_users_array(std::vector<std::string> user_ids) {
    return repository_.unblock_users_array(std::move(user_ids));
  }
  Task<void> erase_users_array(std::vector<std::string> user_ids, std::string reason) {
    // An empty list is passed on too; nothing here returns early.
    return repository_.erase_users_array(std::move(user_ids), std::move(reason));
  }
  Task<std::vector<std::string>> list_user_ids(std::optional<std::string> search = std::nullopt) {
    return repository_.list_user_ids(std::move(search));
  }
  // The first 50 entries of the user's deletion journal.
  Task<DeletionJournalPage> search_deletion_journal(std::string target_user_id) {
    return repository_.search_deletion_journal(std::move(target_user_id));
  }
  // The first 50 deleted users.
  Task<DeletedUsersPage> list_deleted_users() { return repository_.list_deleted_users(); }
  Task<std::vector<UserAuditMatch>> search_user_audit(std::string email) {
    return repository_.search_user_audit(std::move(email));
  }
  Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string user_id) {
    return repository_.get_user_consents_root(std::move(user_id));
  }
  // The first 50 rows of the user's billing history.
  Task<UserBillingAudit> get_user_billing_root(std::string user_id) {
    return repository_.get_user_billing_root(std::move(user_id));
  }

 private:
  // Not owned: the repository must outlive this object. Copies of the object share it.
  RootRepository& repository_;
};

}  // namespace app
