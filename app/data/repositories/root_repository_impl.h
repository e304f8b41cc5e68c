// RootRepositoryImpl: the administrators' user accounts and audit over
// "authorizedClient", with the account-token check before every call and
// uploaded avatars kept in the avatar cache.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/root_repository.h"
#include "app/helpers/services/avatar/avatar_cache.h"

namespace app {

// Declares the administrators' operations on other people's accounts as asynchronous tasks: paging
// and reading users, changing accounts one at a time or by arrays of ids, and reading deletion,
// consent and billing records. Callers use it through RootRepository. The class keeps nothing
// between calls except references to the API client, the token manager and the avatar cache, so
// those three must outlive it and its unfinished tasks.
class RootRepositoryImpl final : public RootRepository {
 public:
  // The audit lists read only their first page of this many rows.
  static constexpr std::int32_t kAuditRows = 50;

  RootRepositoryImpl(ApiClient& api, AuthTokenManager& tokens, AvatarCache& avatars)
      : api_(api), tokens_(tokens), avatars_(avatars) {}

  // Takes the limit before the page; both are std::int32_t, so swapped arguments would still
  // compile.
  Task<PaginatedUsers> list_users(std::int32_t limit, std::int32_t page,
                                  std::optional<std::string> search) override;
  Task<User> get_user(std::string user_id) override;
  Task<std::string> create_user(std::string email, std::string name, std::int64_t acl,
                                std::string language) override;
  Task<std::string> update_user(std::string user_id, std::string email, std::string name,
                                std::int64_t acl) override;
  // Needs no old password, unlike the change_password a user calls on their own account.
  Task<void> change_password_admin(std::string user_id, std::string new_password) override;
  Task<UserAvatar> upload_user_avatar(std::string user_id, std::vector<std::uint8_t> data,
                                      std::string filename) override;
  Task<void> delete_user_avatar(std::string user_id) override;
  Task<void> delete_user(std::string user_id, std::string reason) override;
  Task<void> erase_user(std::string user_id, std::string reason) override;
  Task<void> block_user(std::string user_id) override;
  Task<void> unblock_user(std::string user_id) override;
  Task<void> block_users_array(std::vector<std::string> user_ids) override;
  Task<void> unblock_users_array(std::vector<std::string> user_ids) override;
  // One reason covers the whole array of ids.
  Task<void> erase_users_array(std::vector<std::string> user_ids, std::string reason) override;
  // Has no limit or page, unlike list_users: the result is a plain vector of ids.
  Task<std::vector<std::string>> list_user_ids(std::optional<std::string> search) override;
  Task<DeletionJournalPage> search_deletion_journal(std::string target_user_id) override;
  Task<DeletedUsersPage> list_deleted_users() override;
  Task<std::vector<UserAuditMatch>> search_user_audit(std::string email) override;
  Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string user_id) override;
  Task<UserBillingAudit> get_user_billing_root(std::string user_id) override;

 private:
  ApiClient& api_;
  AuthTokenManager& tokens_;
  AvatarCache& avatars_;
};

}  // namespace app
