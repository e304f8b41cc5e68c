// RootService operations of RefreshingApiClient: every one with the
// account token, refreshed once on an authentication failure, and the
// legal gate.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Forwards user administration and audit requests to RootApiClient through auth_call. Each
// signature starts with an unnamed string that is never read, so the wrapper and not the caller
// decides which token is sent. Strings, lists and byte buffers are moved into the wrapper, while
// page, limit and acl are small values and are copied. Nothing here checks the rights of the
// caller or the content of an argument, and operations with a void task report no value on
// success.
Task<void> RefreshingApiClient::block_user(std::string, std::string id) {
  return auth_call(&RootApiClient::block_user, std::move(id));
}

Task<void> RefreshingApiClient::unblock_user(std::string, std::string id) {
  return auth_call(&RootApiClient::unblock_user, std::move(id));
}

Task<UsersListPaginatedDto> RefreshingApiClient::list_users(std::string, std::int32_t page,
                                                            std::int32_t limit,
                                                            std::optional<std::string> search) {
  // Page comes first, then limit; both are 32-bit integers, so the order is kept by hand. An empty
  // search stays an empty optional.
  return auth_call(&RootApiClient::list_users, page, limit, std::move(search));
}

Task<UserModel> RefreshingApiClient::get_user(std::string, std::string id) {
  return auth_call(&RootApiClient::get_user, std::move(id));
}

Task<std::string> RefreshingApiClient::create_user(std::string, std::string email, std::string name,
                                                   std::int64_t acl, std::string language) {
  // The order is email, name, acl, language, with no id, since the user does not exist yet. The
  // acl is passed as a plain 64-bit value.
  return auth_call(&RootApiClient::create_user, std::move(email), std::move(name), acl, std::move(language));
}

// Unlike create_user this starts with the id and has no language. All of email, name and acl are
// required, so a caller changing one has to supply the others too.
Task<std::string> RefreshingApiClient::update_user(std::string, std::string id, std::string email,
                                                   std::string name, std::int64_t acl) {
  return auth_call(&RootApiClient::update_user, std::move(id), std::move(email), std::move(name), acl);
}

// Takes the id of the target user and the new password, with no argument for the old one.
Task<void> RefreshingApiClient::change_password_admin(std::string, std::string id, std::string new_password) {
  return auth_call(&RootApiClient::change_password_admin, std::move(id), std::move(new_password));
}

Task<AvatarModel> RefreshingApiClient::upload_user_avatar(std::string, std::string id,
                                                          std::vector<std::uint8_t> data,
                                                          std::string filename) {
  // The picture bytes are moved rather than copied, and the filename travels beside them as a
  // separate argument.
  return auth_call(&RootApiClient::upload_user_avatar, std::move(id), std::move(data), std::move(filename));
}

Task<void> RefreshingApiClient::delete_user_avatar(std::string, std::string id) {
  return auth_call(&RootApiClient::delete_user_avatar, std::move(id));
}

// Shares its signature with erase_user below, so the member pointer is the sole difference between
// the two bodies. Take care when copying one to make the other.
Task<void> RefreshingApiClient::delete_user(std::string, std::string id, std::string reason) {
  return auth_call(&RootApiClient::delete_user, std::move(id), std::move(reason));
}

Task<void> RefreshingApiClient::block_users_array(std::string, std::vector<std::string> ids) {
  return auth_call(&RootApiClient::block_users_array, std::move(ids));
}

Task<void> RefreshingApiClient::unblock_users_array(std::string, std::vector<std::string> ids) {
  return auth_call(&RootApiClient::unblock_users_array, std::move(ids));
}

// Takes a search but no page or limit, and returns plain ids where list_users returns a page of
// users.
Task<std::vector<std::string>> RefreshingApiClient::list_user_ids(std::string,
                                                                  std::optional<std::string> search) {
  return auth_call(&RootApiClient::list_user_ids, std::move(search));
}

Task<void> RefreshingApiClient::erase_user(std::string, std::string id, std::string reason) {
  return auth_call(&RootApiClient::erase_user, std::move(id), std::move(reason));
}

// One reason is given for the whole list; separate reasons need separate erase_user calls.
Task<void> RefreshingApiClient::erase_users_array(std::string, std::vector<std::string> ids,
                                                  std::string reason) {
  return auth_call(&RootApiClient::erase_users_array, std::move(ids), std::move(reason));
}

Task<DeletionJournalPage> RefreshingApiClient::search_deletion_journal(std::string,
                                                                       std::string target_user_id,
                                                                       std::int32_t page,
                                                                       std::int32_t limit) {
  // The target user goes ahead of the paging values, and page again goes before limit.
  return auth_call(&RootApiClient::search_deletion_journal, std::move(target_user_id), page, limit);
}

Task<DeletedUsersPage> RefreshingApiClient::list_deleted_users(std::string, std::int32_t page,
                                                               std::int32_t limit) {
  return auth_call(&RootApiClient::list_deleted_users, page, limit);
}

// Looks up by email, whereas the consent and billing operations below need a user id.
Task<std::vector<UserAuditMatch>> RefreshingApiClient::search_user_audit(std::string, std::string email) {
  return auth_call(&RootApiClient::search_user_audit, std::move(email));
}

Task<std::vector<UserConsentAuditItem>> RefreshingApiClient::get_user_consents_root(std::string,
                                                                                    std::string id) {
  return auth_call(&RootApiClient::get_user_consents_root, std::move(id));
}

Task<UserBillingAudit> RefreshingApiClient::get_user_billing_root(std::string, std::string id,
                                                                  std::optional<std::int32_t> page,
                                                                  std::optional<std::int32_t> limit) {
  // Page and limit are optional here, unlike in the other paged lists of this group; an empty one
  // is passed on without a default. They are copied, as an optional integer gains nothing from a
  // move.
  return auth_call(&RootApiClient::get_user_billing_root, std::move(id), page, limit);
}

}  // namespace app
