// RootService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/mappers/root_audit_readers.h"

namespace app {

using RootStub = quenlo::RootService::Stub;

namespace {

// A template because the array requests are unrelated generated types that merely share an add_ids
// method. The vector is taken by value so its strings can be moved into the request. Order and
// duplicates are kept: "a", "b", "a" adds three entries. An empty vector adds none, and the
// callers still send the request.
template <typename Request>
void add_ids(Request& request, std::vector<std::string> ids) {
  for (auto& id : ids) request.add_ids(std::move(id));
}

}  // namespace

// Not a coroutine itself: the request is built and the stub looked up when the method is called,
// not when the Task is awaited. The Task handed back is the one from discard_reply, which holds
// the call's Task by value. root.get() passes a bare pointer, so ownership of the stub stays with
// stubs().
Task<void> GrpcApiClient::block_user(std::string token, std::string id) {
  quenlo::BlockUserRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<RootStub>("RootService.BlockUser", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncBlockUser));
}

Task<void> GrpcApiClient::unblock_user(std::string token, std::string id) {
  quenlo::UnblockUserRequest request;
  request.set_id(std::move(id));
  // The RPC is named twice, as text and as a stub method. Nothing here checks that the two agree,
  // so change both when copying an operation.
  return discard_reply(call_rpc<RootStub>("RootService.UnblockUser", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncUnblockUser));
}

// Page and limit go out as given, with no default or range check here. Callers can narrow the list
// with a search but cannot choose an order, since both sort fields are fixed below.
Task<UsersListPaginatedDto> GrpcApiClient::list_users(std::string token, std::int32_t page,
                                                      std::int32_t limit, std::optional<std::string> search) {
  quenlo::ListUsersRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(search.value_or(""));
  return map_reply(
      call_rpc<RootStub>("RootService.ListUsers", std::move(request), CallOptionsSpec::auth(std::move(token)),
                         stubs().root.get(), &RootStub::PrepareAsyncListUsers),
      &UsersListPaginatedDto::from_proto);
}

Task<UserModel> GrpcApiClient::get_user(std::string token, std::string id) {
  quenlo::GetUserRequest request;
  request.set_id(std::move(id));
  // map_reply moves the finished reply into from_proto, so the caller gets a UserModel and never
  // handles the protobuf type.
  return map_reply(
      call_rpc<RootStub>("RootService.GetUser", std::move(request), CallOptionsSpec::auth(std::move(token)),
                         stubs().root.get(), &RootStub::PrepareAsyncGetUser),
      &UserModel::from_proto);
}

Task<std::string> GrpcApiClient::create_user(std::string token, std::string email, std::string name,
                                             std::int64_t acl, std::string language) {
  quenlo::CreateUserRequest request;
  request.set_email(std::move(email));
  request.set_name(std::move(name));
  request.set_acl(acl);
  // The language goes through the normalizer first, so the caller's raw text is not what the
  // request carries. update_user has no language parameter, which makes this the only operation
  // here that sends one.
  request.set_language(normalize_app_error_locale(language));
  // The lambda owns the reply and returns a new string, so the id stays valid after the reply is
  // destroyed at the end of the lambda.
  return map_reply(call_rpc<RootStub>("RootService.CreateUser", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncCreateUser),
                   [](quenlo::UserIdResponse r) { return std::string(r.id()); });
}

// All four fields are set on each call and no parameter can mark one as unchanged. A caller that
// wants to alter only the name still has to pass an email and acl. Three strings follow the token
// in a row, so swapped arguments would compile.
Task<std::string> GrpcApiClient::update_user(std::string token, std::string id, std::string email,
                                             std::string name, std::int64_t acl) {
  quenlo::UpdateUserRequest request;
  request.set_id(std::move(id));
  request.set_email(std::move(email));
  request.set_name(std::move(name));
  request.set_acl(acl);
  return map_reply(call_rpc<RootStub>("RootService.UpdateUser", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncUpdateUser),
                   [](quenlo::UserIdResponse r) { return std::string(r.id()); });
}

// The request holds just the user's id and the new password; the current password is not asked
// for, and the caller is identified by the token alone.
Task<void> GrpcApiClient::change_password_admin(std::string token, std::string id, std::string new_password) {
  quenlo::ChangePasswordAdminRequest request;
  request.set_id(std::move(id));
  request.set_new_password(std::move(new_password));
  return discard_reply(call_rpc<RootStub>("RootService.ChangePasswordAdmin", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncChangePasswordAdmin));
}

Task<AvatarModel> GrpcApiClient::upload_user_avatar(std::string token, std::string id,
                                                    std::vector<std::uint8_t> data, std::string filename) {
  quenlo::UploadUserAvatarRequest request;
  request.set_id(std::move(id));
  request.set_filename(std::move(filename));
  // A protobuf bytes field is held as a std::string, so the vector has to be copied. Building it
  // from a range keeps zero bytes, where a C string would stop at the first one. The vector lives
  // until the method returns, so a 5 MB picture takes about 10 MB for a while.
  request.set_data(std::string(data.begin(), data.end()));
  // Uses auth_file where the other operations here use auth, because this request carries file
  // content.
  return map_reply(call_rpc<RootStub>("RootService.UploadUserAvatar", std::move(request),
                                      CallOptionsSpec::auth_file(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncUploadUserAvatar),
                   &AvatarModel::from_proto);
}

Task<void> GrpcApiClient::delete_user_avatar(std::string token, std::string id) {
  quenlo::DeleteUserAvatarRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<RootStub>("RootService.DeleteUserAvatar", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncDeleteUserAvatar));
}

// Takes the same argument types in the same order as erase_user but calls a different RPC. The
// compiler cannot notice one being used for the other, nor an id and reason passed the wrong way
// round.
Task<void> GrpcApiClient::delete_user(std::string token, std::string id, std::string reason) {
  quenlo::DeleteUserRequest request;
  request.set_id(std::move(id));
  request.set_reason(std::move(reason));
  return discard_reply(call_rpc<RootStub>("RootService.DeleteUser", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncDeleteUser));
}

// Shares its request type with unblock_users_array, so only the RPC text and the stub method tell
// the two apart. The reply is dropped, which means no result for single ids reaches the caller.
Task<void> GrpcApiClient::block_users_array(std::string token, std::vector<std::string> ids) {
  quenlo::UUIDArrayRequest request;
  add_ids(request, std::move(ids));
  return discard_reply(call_rpc<RootStub>("RootService.BlockUsersArray", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncBlockUsersArray));
}

Task<void> GrpcApiClient::unblock_users_array(std::string token, std::vector<std::string> ids) {
  quenlo::UUIDArrayRequest request;
  add_ids(request, std::move(ids));
  return discard_reply(call_rpc<RootStub>("RootService.UnblockUsersArray", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncUnblockUsersArray));
}

// Has a search like list_users but no page or limit, so the ids of the whole reply come back in
// one vector, in the reply's order. A reply without ids gives an empty vector.
Task<std::vector<std::string>> GrpcApiClient::list_user_ids(std::string token,
                                                            std::optional<std::string> search) {
  quenlo::ListUserIdsRequest request;
  request.set_search(search.value_or(""));
  return map_reply(
      call_rpc<RootStub>("RootService.ListUserIds", std::move(request),
                         CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                         &RootStub::PrepareAsyncListUserIds),
      [](quenlo::UUIDArrayResponse r) { return std::vector<std::string>(r.ids().begin(), r.ids().end()); });
}

Task<void> GrpcApiClient::erase_user(std::string token, std::string id, std::string reason) {
  quenlo::EraseUserRequest request;
  request.set_id(std::move(id));
  request.set_reason(std::move(reason));
  return discard_reply(call_rpc<RootStub>("RootService.EraseUser", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncEraseUser));
}

// One reason is sent for the whole list; users who need different reasons have to go in separate
// calls.
Task<void> GrpcApiClient::erase_users_array(std::string token, std::vector<std::string> ids,
                                            std::string reason) {
  quenlo::EraseUsersArrayRequest request;
  add_ids(request, std::move(ids));
  request.set_reason(std::move(reason));
  return discard_reply(call_rpc<RootStub>("RootService.EraseUsersArray", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                          &RootStub::PrepareAsyncEraseUsersArray));
}

// Of the journal's filters only the target user is open to the caller. Email, actor and action are
// fixed below, so filtering by one of them needs a new parameter here.
Task<DeletionJournalPage> GrpcApiClient::search_deletion_journal(std::string token,
                                                                 std::string target_user_id,
                                                                 std::int32_t page, std::int32_t limit) {
  quenlo::SearchDeletionJournalRequest request;
  request.set_email("");
  request.set_target_user_id(std::move(target_user_id));
  request.set_actor_user_id("");
  request.set_action("");
  request.set_page(page);
  request.set_limit(limit);
  return map_reply(call_rpc<RootStub>("RootService.SearchDeletionJournal", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncSearchDeletionJournal),
                   &deletion_journal_from_proto);
}

// Unlike list_users this takes no search, only the page and limit, which are passed on unchecked.
Task<DeletedUsersPage> GrpcApiClient::list_deleted_users(std::string token, std::int32_t page,
                                                         std::int32_t limit) {
  quenlo::ListDeletedUsersRequest request;
  request.set_page(page);
  request.set_limit(limit);
  return map_reply(call_rpc<RootStub>("RootService.ListDeletedUsers", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncListDeletedUsers),
                   &deleted_users_from_proto);
}

// Looks users up by email rather than by id, and returns a list because the reply can hold several
// matches. There is no paging.
Task<std::vector<UserAuditMatch>> GrpcApiClient::search_user_audit(std::string token, std::string email) {
  quenlo::SearchUserAuditRequest request;
  request.set_email(std::move(email));
  return map_reply(call_rpc<RootStub>("RootService.SearchUserAudit", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncSearchUserAudit),
                   &user_audit_from_proto);
}

// The consents come back as one list without paging, read from the reply by consents_from_proto.
Task<std::vector<UserConsentAuditItem>> GrpcApiClient::get_user_consents_root(std::string token,
                                                                              std::string id) {
  quenlo::GetUserConsentsRootRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<RootStub>("RootService.GetUserConsentsRoot", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncGetUserConsentsRoot),
                   &consents_from_proto);
}

Task<UserBillingAudit> GrpcApiClient::get_user_billing_root(std::string token, std::string id,
                                                            std::optional<std::int32_t> page,
                                                            std::optional<std::int32_t> limit) {
  quenlo::GetUserBillingRootRequest request;
  request.set_id(std::move(id));
  // The two defaults apply separately: no values give page 1 with limit 50, and page 3 alone gives
  // page 3 with limit 50. A value that is present is sent unchanged, so an explicit 0 stays 0.
  request.set_page(page.value_or(1));
  request.set_limit(limit.value_or(50));
  return map_reply(call_rpc<RootStub>("RootService.GetUserBillingRoot", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().root.get(),
                                      &RootStub::PrepareAsyncGetUserBillingRoot),
                   &billing_audit_from_proto);
}

}  // namespace app
