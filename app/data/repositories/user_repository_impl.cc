/*
 * Runs the signed-in user's account calls. A method takes the token through account_token, which
 * throws before the API call is made if there is none, then awaits the reply and maps it where a
 * domain type is needed. Avatar bytes take a longer path: an upload puts them into avatars_ after
 * the server's answer, and a download goes through avatars_ with fetch_avatar as the loader.
 */
#include "app/data/repositories/user_repository_impl.h"

#include "app/data/mappers/account_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

Task<User> UserRepositoryImpl::get_current_user() {
  auto call = api_.get_current_user(account_token(tokens_));
  const UserModel user = co_await std::move(call);
  co_return to_domain(user);
}

// Renames first, then reads the account again, so the returned User comes from the server and not
// from the argument. If the rename fails, the read is not made.
Task<User> UserRepositoryImpl::update_name(std::string name) {
  auto change = api_.update_name(account_token(tokens_), std::move(name));
  co_await std::move(change);
  auto read = get_current_user();
  co_return co_await std::move(read);
}

Task<void> UserRepositoryImpl::change_password(std::string old_password, std::string new_password,
                                               std::string confirm_password) {
  auto call = api_.change_password(account_token(tokens_), std::move(old_password), std::move(new_password),
                                   std::move(confirm_password));
  co_await std::move(call);
}

// A sign-out while the upload runs clears the cache: the answer then puts
// nothing back.
Task<UserAvatar> UserRepositoryImpl::upload_avatar(std::vector<std::uint8_t> data, std::string filename) {
  // The epoch must be taken before the upload starts; taken after the answer, it could not show a
  // clear that happened in between.
  const Generation::Ticket epoch = avatars_.epoch();
  // The bytes go in without std::move because they are needed again for the cache below.
  auto call = api_.upload_avatar(account_token(tokens_), data, std::move(filename));
  const AvatarModel avatar = co_await std::move(call);
  auto keep = avatars_.put(avatar.id, std::move(data), epoch);
  co_await std::move(keep);
  co_return to_domain(avatar);
}

Task<void> UserRepositoryImpl::delete_avatar() {
  auto call = api_.delete_avatar(account_token(tokens_));
  co_await std::move(call);
}

Task<AvatarBytes> UserRepositoryImpl::fetch_avatar(std::optional<std::string> user_id) {
  auto call = api_.download_avatar(account_token(tokens_), std::move(user_id));
  AvatarContentDto content = co_await std::move(call);
  co_return std::move(content.data);
}

Task<std::vector<std::uint8_t>> UserRepositoryImpl::download_avatar(std::string avatar_id,
                                                                    std::optional<std::string> user_id) {
  // user_id is captured by value and copied again into the frame of fetch_avatar, so the load does
  // not depend on the caller's string. The captured this means the repository must outlive the
  // load.
  AvatarLoader loader = [this, user_id] { return fetch_avatar(user_id); };
  // avatar_id goes to the cache only; the server request carries user_id.
  auto call = avatars_.get_or_fetch(std::move(avatar_id), std::move(loader));
  co_return co_await std::move(call);
}

Task<SelfDeletionChallenge> UserRepositoryImpl::request_self_deletion(std::string language) {
  auto call = api_.request_self_deletion(account_token(tokens_), std::move(language));
  co_return co_await std::move(call);
}

Task<void> UserRepositoryImpl::confirm_self_deletion(std::string code, std::optional<std::string> password) {
  auto call = api_.confirm_self_deletion(account_token(tokens_), std::move(code), std::move(password));
  co_await std::move(call);
}

Task<void> UserRepositoryImpl::cancel_self_deletion() {
  auto call = api_.cancel_self_deletion(account_token(tokens_));
  co_await std::move(call);
}

}  // namespace app
