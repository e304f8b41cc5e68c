// RootService: the administrators' work on user accounts (listing,
// creating, changing, blocking, passwords, avatars, deletion and erasure,
// one by one or in batches) and their audit (deleted users, the deletion
// journal, audit matches by e-mail, a user's consents and billing history).
// The array operations answer a plain message, which is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/avatar_model.h"
#include "app/data/models/user_model.h"
#include "app/domain/entities/user_audit.h"

namespace app {

class RootApiClient {
 public:
  virtual ~RootApiClient() = default;

  virtual Task<void> block_user(std::string token, std::string id) = 0;
  virtual Task<void> unblock_user(std::string token, std::string id) = 0;
  // Unsorted; the search is sent as "" when not given.
  virtual Task<UsersListPaginatedDto> list_users(std::string token, std::int32_t page, std::int32_t limit,
                                                 std::optional<std::string> search) = 0;
  virtual Task<UserModel> get_user(std::string token, std::string id) = 0;
  // The language is sent as "en" or "ru". Answers the new user's id.
  virtual Task<std::string> create_user(std::string token, std::string email, std::string name,
                                        std::int64_t acl, std::string language) = 0;
  // All four fields are always sent. Answers the id the server returns.
  virtual Task<std::string> update_user(std::string token, std::string id, std::string email,
                                        std::string name, std::int64_t acl) = 0;
  virtual Task<void> change_password_admin(std::string token, std::string id, std::string new_password) = 0;
  // A file transfer (180 s).
  virtual Task<AvatarModel> upload_user_avatar(std::string token, std::string id,
                                               std::vector<std::uint8_t> data, std::string filename) = 0;
  virtual Task<void> delete_user_avatar(std::string token, std::string id) = 0;
  virtual Task<void> delete_user(std::string token, std::string id, std::string reason) = 0;
  virtual Task<void> block_users_array(std::string token, std::vector<std::string> ids) = 0;
  virtual Task<void> unblock_users_array(std::string token, std::vector<std::string> ids) = 0;
  // The ids of every user matching the search ("" when not given).
  virtual Task<std::vector<std::string>> list_user_ids(std::string token,
                                                       std::optional<std::string> search) = 0;
  virtual Task<void> erase_user(std::string token, std::string id, std::string reason) = 0;
  virtual Task<void> erase_users_array(std::string token, std::vector<std::string> ids,
                                       std::string reason) = 0;
  // Filtered by the target user only.
  virtual Task<DeletionJournalPage> search_deletion_journal(std::string token, std::string target_user_id,
                                                            std::int32_t page, std::int32_t limit) = 0;
  virtual Task<DeletedUsersPage> list_deleted_users(std::string token, std::int32_t page,
                                                    std::int32_t limit) = 0;
  virtual Task<std::vector<UserAuditMatch>> search_user_audit(std::string token, std::string email) = 0;
  virtual Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string token,
                                                                         std::string id) = 0;
  // Page 1 and 50 rows when not given.
  virtual Task<UserBillingAudit> get_user_billing_root(std::string token, std::string id,
                                                       std::optional<std::int32_t> page,
                                                       std::optional<std::int32_t> limit) = 0;
};

}  // namespace app
