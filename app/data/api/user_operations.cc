// UserService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/mappers/self_deletion_mapper.h"

namespace app {

using UserStub = quenlo::UserService::Stub;

// The token travels in the call options and the request stays empty, so no user id is passed. The
// stub is handed over as a raw pointer: the client keeps ownership and must stay alive for the
// call.
Task<UserModel> GrpcApiClient::get_current_user(std::string token) {
  return map_reply(call_rpc<UserStub>("UserService.GetCurrentUser", quenlo::GetCurrentUserRequest{},
                                      CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                      &UserStub::PrepareAsyncGetCurrentUser),
                   &UserModel::from_proto);
}

// The reply is dropped, so the caller learns only how the call ended. A UserModel loaded earlier
// keeps its old name until the caller changes or reloads it.
Task<void> GrpcApiClient::update_name(std::string token, std::string name) {
  quenlo::UpdateNameRequest request;
  request.set_name(std::move(name));
  return discard_reply(call_rpc<UserStub>("UserService.UpdateName", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                          &UserStub::PrepareAsyncUpdateName));
}

// First step of the deletion exchange. The challenge is only returned, not kept here, so the
// caller has to carry what it needs over to confirm_self_deletion.
Task<SelfDeletionChallenge> GrpcApiClient::request_self_deletion(std::string token, std::string language) {
  quenlo::RequestSelfDeletionRequest request;
  request.set_language(std::move(language));
  return map_reply(call_rpc<UserStub>("UserService.RequestSelfDeletion", std::move(request),
                                      CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                      &UserStub::PrepareAsyncRequestSelfDeletion),
                   [](quenlo::SelfDeletionRequestResponse r) { return self_deletion_from_proto(r); });
}

// The code comes from the caller; nothing here checks it against an earlier challenge.
Task<void> GrpcApiClient::confirm_self_deletion(std::string token, std::string code,
                                                std::optional<std::string> password) {
  quenlo::ConfirmSelfDeletionRequest request;
  request.set_code(std::move(code));
  // A missing password and an empty one both leave the field unset, so the two cases make the same
  // request. The test for a value must come first, since the optional is dereferenced right after
  // it.
  if (password && !password->empty()) request.set_password(std::move(*password));
  return discard_reply(call_rpc<UserStub>("UserService.ConfirmSelfDeletion", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                          &UserStub::PrepareAsyncConfirmSelfDeletion));
}

Task<void> GrpcApiClient::cancel_self_deletion(std::string token) {
  return discard_reply(call_rpc<UserStub>("UserService.CancelSelfDeletion",
                                          quenlo::CancelSelfDeletionRequest{},
                                          CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                          &UserStub::PrepareAsyncCancelSelfDeletion));
}

// Three neighbouring strings of one type: a swapped pair compiles, so keep the order old, new,
// confirmation. The new password and its confirmation are not compared here; both are sent as
// given.
Task<void> GrpcApiClient::change_password(std::string token, std::string old_password,
                                          std::string new_password, std::string confirm_password) {
  quenlo::ChangePasswordRequest request;
  request.set_old_password(std::move(old_password));
  request.set_new_password(std::move(new_password));
  request.set_confirm_password(std::move(confirm_password));
  return discard_reply(call_rpc<UserStub>("UserService.ChangePassword", std::move(request),
                                          CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                          &UserStub::PrepareAsyncChangePassword));
}

// Uses the auth_file options where the calls without file content use auth. Unlike the units file,
// the request is built right here, on the calling thread, before the task is returned.
Task<AvatarModel> GrpcApiClient::upload_avatar(std::string token, std::vector<std::uint8_t> data,
                                               std::string filename) {
  quenlo::UploadAvatarRequest request;
  request.set_filename(std::move(filename));
  // The iterator range copies each byte, zeros included, into the string that protobuf uses for
  // bytes. The vector lives until the function returns, so both copies are in memory for a while.
  request.set_data(std::string(data.begin(), data.end()));
  return map_reply(call_rpc<UserStub>("UserService.UploadAvatar", std::move(request),
                                      CallOptionsSpec::auth_file(std::move(token)), stubs().user.get(),
                                      &UserStub::PrepareAsyncUploadAvatar),
                   &AvatarModel::from_proto);
}

Task<void> GrpcApiClient::delete_avatar(std::string token) {
  return discard_reply(call_rpc<UserStub>("UserService.DeleteAvatar", quenlo::DeleteAvatarRequest{},
                                          CallOptionsSpec::auth(std::move(token)), stubs().user.get(),
                                          &UserStub::PrepareAsyncDeleteAvatar));
}

// Takes the auth_file options too, as here the reply carries the file. user_id is set on both
// paths, from the fallback text when the caller names no user.
Task<AvatarContentDto> GrpcApiClient::download_avatar(std::string token, std::optional<std::string> user_id) {
  quenlo::DownloadAvatarRequest request;
  request.set_user_id(user_id.value_or(""));
  return map_reply(call_rpc<UserStub>("UserService.DownloadAvatar", std::move(request),
                                      CallOptionsSpec::auth_file(std::move(token)), stubs().user.get(),
                                      &UserStub::PrepareAsyncDownloadAvatar),
                   &AvatarContentDto::from_proto);
}

}  // namespace app
