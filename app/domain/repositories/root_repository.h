// The service administrators' work on user accounts and their audit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/user.h"
#include "app/domain/entities/user_audit.h"

namespace app {

class RootRepository {
 public:
  virtual ~RootRepository() = default;

  virtual Task<PaginatedUsers> list_users(std::int32_t limit, std::int32_t page,
                                          std::optional<std::string> search) = 0;
  virtual Task<User> get_user(std::string user_id) = 0;
  // The language is sent as "en" when it begins with "en" (any case), else
  // "ru". Answers the new user's id.
  virtual Task<std::string> create_user(std::string email, std::string name, std::int64_t acl,
                                        std::string language) = 0;
  // Answers the id the server returns.
  virtual Task<std::string> update_user(std::string user_id, std::string email, std::string name,
                                        std::int64_t acl) = 0;
  virtual Task<void> change_password_admin(std::string user_id, std::string new_password) = 0;
  // Uploads, then keeps the bytes in the avatar cache under the new id.
  virtual Task<UserAvatar> upload_user_avatar(std::string user_id, std::vector<std::uint8_t> data,
                                              std::string filename) = 0;
  virtual Task<void> delete_user_avatar(std::string user_id) = 0;
  virtual Task<void> delete_user(std::string user_id, std::string reason) = 0;
  virtual Task<void> erase_user(std::string user_id, std::string reason) = 0;
  virtual Task<void> block_user(std::string user_id) = 0;
  virtual Task<void> unblock_user(std::string user_id) = 0;
  virtual Task<void> block_users_array(std::vector<std::string> user_ids) = 0;
  virtual Task<void> unblock_users_array(std::vector<std::string> user_ids) = 0;
  virtual Task<void> erase_users_array(std::vector<std::string> user_ids, std::string reason) = 0;
  virtual Task<std::vector<std::string>> list_user_ids(std::optional<std::string> search) = 0;
  // The first 50 rows; no later page is asked for.
  virtual Task<DeletionJournalPage> search_deletion_journal(std::string target_user_id) = 0;
  virtual Task<DeletedUsersPage> list_deleted_users() = 0;
  virtual Task<std::vector<UserAuditMatch>> search_user_audit(std::string email) = 0;
  virtual Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string user_id) = 0;
  virtual Task<UserBillingAudit> get_user_billing_root(std::string user_id) = 0;
};

}  // namespace app
