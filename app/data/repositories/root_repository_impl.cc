/*
 * Sends user administration and audit requests to api_, each with account_token(tokens_) as the
 * first argument, and awaits the answer. User, user list and avatar replies are mapped to domain
 * types; id lists, strings and audit records are returned as the client gives them. Most methods
 * touch nothing but the client and the tokens. upload_user_avatar also uses avatars_: it notes the
 * epoch, uploads, and then stores the picture, in that order.
 */
#include "app/data/repositories/root_repository_impl.h"

#include "app/data/mappers/account_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

Task<PaginatedUsers> RootRepositoryImpl::list_users(std::int32_t limit, std::int32_t page,
                                                    std::optional<std::string> search) {
  // The caller gives limit and then page, but the client takes page first. Both are std::int32_t,
  // so a mix-up would compile: list_users(20, 3, search) must pass 3 and then 20.
  auto call = api_.list_users(account_token(tokens_), page, limit, std::move(search));
  const UsersListPaginatedDto dto = co_await std::move(call);
  // The braces fill the fields by position: users, total, page, total_pages. Adding or reordering
  // numeric fields in PaginatedUsers could shift values without a compile error.
  PaginatedUsers users{to_domain_list(dto.users), dto.total, dto.page, dto.total_pages};
  co_return users;
}

Task<User> RootRepositoryImpl::get_user(std::string user_id) {
  auto call = api_.get_user(account_token(tokens_), std::move(user_id));
  const UserModel user = co_await std::move(call);
  co_return to_domain(user);
}

Task<std::string> RootRepositoryImpl::create_user(std::string email, std::string name, std::int64_t acl,
                                                  std::string language) {
  auto call =
      api_.create_user(account_token(tokens_), std::move(email), std::move(name), acl, std::move(language));
  co_return co_await std::move(call);
}

Task<std::string> RootRepositoryImpl::update_user(std::string user_id, std::string email, std::string name,
                                                  std::int64_t acl) {
  auto call =
      api_.update_user(account_token(tokens_), std::move(user_id), std::move(email), std::move(name), acl);
  co_return co_await std::move(call);
}

Task<void> RootRepositoryImpl::change_password_admin(std::string user_id, std::string new_password) {
  auto call = api_.change_password_admin(account_token(tokens_), std::move(user_id), std::move(new_password));
  co_await std::move(call);
}

Task<UserAvatar> RootRepositoryImpl::upload_user_avatar(std::string user_id, std::vector<std::uint8_t> data,
                                                        std::string filename) {
  // Read before the request goes out, so that a session change during the upload leaves put with
  // the older ticket. Read after the await, it would tie the picture to whichever session was
  // current by then.
  const Generation::Ticket epoch = avatars_.epoch();
  // data is passed without std::move because put needs the same bytes once the upload is done.
  // user_id and filename are not used again, so they are moved.
  auto call = api_.upload_user_avatar(account_token(tokens_), std::move(user_id), data, std::move(filename));
  const AvatarModel avatar = co_await std::move(call);
  // Only after the server took the upload, under the id it answered, and
  // while the session that sent it lasts.
  auto keep = avatars_.put(avatar.id, std::move(data), epoch);
  // avatars_ is used after the first suspension, so the repository must stay alive through the
  // whole upload. If the upload's await throws, this point is not reached and nothing is stored.
  co_await std::move(keep);
  // avatar is const, so passing its id to put could not empty it, and the mapping still sees the
  // full reply.
  co_return to_domain(avatar);
}

Task<void> RootRepositoryImpl::delete_user_avatar(std::string user_id) {
  auto call = api_.delete_user_avatar(account_token(tokens_), std::move(user_id));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::delete_user(std::string user_id, std::string reason) {
  // The reason is passed on as given; an empty one is not rejected here. erase_user and
  // erase_users_array treat theirs the same way.
  auto call = api_.delete_user(account_token(tokens_), std::move(user_id), std::move(reason));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::erase_user(std::string user_id, std::string reason) {
  auto call = api_.erase_user(account_token(tokens_), std::move(user_id), std::move(reason));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::block_user(std::string user_id) {
  auto call = api_.block_user(account_token(tokens_), std::move(user_id));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::unblock_user(std::string user_id) {
  auto call = api_.unblock_user(account_token(tokens_), std::move(user_id));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::block_users_array(std::vector<std::string> user_ids) {
  // One client call carries all the ids, not one block_user call per id. An empty list is passed
  // on too.
  auto call = api_.block_users_array(account_token(tokens_), std::move(user_ids));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::unblock_users_array(std::vector<std::string> user_ids) {
  auto call = api_.unblock_users_array(account_token(tokens_), std::move(user_ids));
  co_await std::move(call);
}

Task<void> RootRepositoryImpl::erase_users_array(std::vector<std::string> user_ids, std::string reason) {
  auto call = api_.erase_users_array(account_token(tokens_), std::move(user_ids), std::move(reason));
  co_await std::move(call);
}

Task<std::vector<std::string>> RootRepositoryImpl::list_user_ids(std::optional<std::string> search) {
  auto call = api_.list_user_ids(account_token(tokens_), std::move(search));
  co_return co_await std::move(call);
}

Task<DeletionJournalPage> RootRepositoryImpl::search_deletion_journal(std::string target_user_id) {
  // The paging arguments are fixed at 1 and kAuditRows. The caller can't ask for more, so entries
  // beyond that first page are not fetched by this method.
  auto call = api_.search_deletion_journal(account_token(tokens_), std::move(target_user_id), 1, kAuditRows);
  co_return co_await std::move(call);
}

Task<DeletedUsersPage> RootRepositoryImpl::list_deleted_users() {
  // Uses the same fixed paging as search_deletion_journal, here without a user id to narrow it.
  auto call = api_.list_deleted_users(account_token(tokens_), 1, kAuditRows);
  co_return co_await std::move(call);
}

Task<std::vector<UserAuditMatch>> RootRepositoryImpl::search_user_audit(std::string email) {
  auto call = api_.search_user_audit(account_token(tokens_), std::move(email));
  co_return co_await std::move(call);
}

Task<std::vector<UserConsentAuditItem>> RootRepositoryImpl::get_user_consents_root(std::string user_id) {
  auto call = api_.get_user_consents_root(account_token(tokens_), std::move(user_id));
  co_return co_await std::move(call);
}

Task<UserBillingAudit> RootRepositoryImpl::get_user_billing_root(std::string user_id) {
  // Without paging arguments the client asks for page 1 of 50 rows.
  auto call =
      api_.get_user_billing_root(account_token(tokens_), std::move(user_id), std::nullopt, std::nullopt);
  // The audit type is returned straight from the client, with no to_domain step as in get_user.
  co_return co_await std::move(call);
}

}  // namespace app
