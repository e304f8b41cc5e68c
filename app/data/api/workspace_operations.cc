// WorkspaceService operations of GrpcApiClient.
#include <stdexcept>

#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/proto_time.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using WorkspaceStub = quenlo::WorkspaceService::Stub;

// The reply is taken by value, so its text can be moved out instead of copied; mutable_message()
// is what gives write access for that. Serves as the mapper for the operations here that answer
// with plain text.
std::string message_of(quenlo::MessageResponse reply) {
  return std::move(*reply.mutable_message());
}

// The braces pick the vector's range constructor, because the list's iterators do not convert to
// std::string. The ids are copied in reply order, and an empty reply gives an empty vector.
std::vector<std::string> ids_of(quenlo::UUIDArrayResponse reply) {
  return {reply.ids().begin(), reply.ids().end()};
}

// Builds the request for both paged workspace listings, so a change here reaches the two of them.
// Limit and page arrive as 64-bit values and are narrowed to the 32-bit fields without a range
// check, so callers must keep them within int32: 4294967297 would be sent as 1.
quenlo::ListWorkspacesRequest list_request(std::int64_t limit, std::int64_t page,
                                           std::optional<std::string> search) {
  quenlo::ListWorkspacesRequest request;
  request.set_page(static_cast<std::int32_t>(page));
  request.set_limit(static_cast<std::int32_t>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(search.value_or(""));
  return request;
}

// A named function rather than a lambda, since both workspace listings map their reply through it.
ListWorkspacesDetailResponseDto workspaces_of(quenlo::ListWorkspacesDetailResponse reply) {
  return ListWorkspacesDetailResponseDto::from_proto(reply);
}

}  // namespace

// The new token pair is only returned. Nothing here stores it or swaps it in for later calls,
// which use whatever token their caller passes.
Task<TokenPairModel> GrpcApiClient::connect(std::string token, std::string workspace_id) {
  quenlo::ConnectWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.Connect", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncConnect),
                   &TokenPairModel::from_proto);
}

// Creation and connection are one RPC, so there is no state between two calls to clean up here.
// The result is the token pair alone, with the workspace's id not returned separately.
Task<TokenPairModel> GrpcApiClient::create_and_connect(std::string token, std::string name,
                                                       std::string description) {
  quenlo::CreateWorkspaceRequest request;
  request.set_name(std::move(name));
  request.set_description(std::move(description));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.CreateAndConnect", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncCreateAndConnect),
                   &TokenPairModel::from_proto);
}

// Two different tokens are in play: token authenticates the call through its options, while
// invite_token is data in the request. Both are strings, so the compiler does not notice a swap.
Task<TokenPairModel> GrpcApiClient::connect_by_invite(std::string token, std::string invite_token) {
  quenlo::ConnectByInviteRequest request;
  request.set_invite_token(std::move(invite_token));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.ConnectByInvite", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncConnectByInvite),
                   &TokenPairModel::from_proto);
}

// The request names no workspace; the token in the options is all this method passes on. Unlike
// connect, it answers with a text and no token pair.
Task<std::string> GrpcApiClient::disconnect(std::string token) {
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.Disconnect", quenlo::DisconnectRequest{},
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncDisconnect),
                   &message_of);
}

// The acl value is passed through at its full 64 bits, neither interpreted nor narrowed as the
// paging numbers are.
Task<std::string> GrpcApiClient::add_member_by_email(std::string token, std::string workspace_id,
                                                     std::string email, std::int64_t acl) {
  quenlo::AddMemberByEmailRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_email(std::move(email));
  request.set_acl(acl);
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.AddMemberByEmail", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncAddMemberByEmail),
                   &message_of);
}

// The request is filled in here and not by list_request, because it is another message type that
// also needs the workspace id.
Task<ListMembersResponseDto> GrpcApiClient::list_members(std::string token, std::string workspace_id,
                                                         std::int64_t limit, std::optional<std::int64_t> page,
                                                         std::optional<std::string> search) {
  quenlo::ListMembersRequest request;
  request.set_workspace_id(std::move(workspace_id));
  // Pages count from 1 when the caller gives none: an absent page is sent as 1, a page of 3 as 3.
  // An explicit 0 stays 0, since the fallback covers only the absent case.
  request.set_page(static_cast<std::int32_t>(page.value_or(1)));
  request.set_limit(static_cast<std::int32_t>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(search.value_or(""));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.ListMembers", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncListMembers),
                   [](quenlo::ListMembersResponse r) { return ListMembersResponseDto::from_proto(r); });
}

// new_acl is sent as the whole value; nothing here reads the present one or merges with it. To
// change part of it, the caller must combine old and new first. The member is named by id, whereas
// add_member_by_email uses an address.
Task<std::string> GrpcApiClient::update_member_acl(std::string token, std::string workspace_id,
                                                   std::string member_id, std::int64_t new_acl) {
  quenlo::UpdateMemberACLRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_member_id(std::move(member_id));
  request.set_new_acl(new_acl);
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.UpdateMemberACL", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncUpdateMemberACL),
                   &message_of);
}

// The new owner is named by email and not by member id. The refund flag is forwarded as given:
// false does not stop the call here, so a user interface that requires the consent has to check it
// before calling.
Task<std::string> GrpcApiClient::transfer_ownership(std::string token, std::string workspace_id,
                                                    std::string new_owner_email,
                                                    bool refund_statement_accepted) {
  quenlo::TransferOwnershipRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_new_owner_email(std::move(new_owner_email));
  request.set_refund_statement_accepted(refund_statement_accepted);
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.TransferOwnership", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncTransferOwnership),
                   &message_of);
}

// The workspace id comes first and the member id second; both are strings, so the order is not
// checked by the compiler.
Task<std::string> GrpcApiClient::remove_member(std::string token, std::string workspace_id,
                                               std::string member_id) {
  quenlo::RemoveMemberRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_member_id(std::move(member_id));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.RemoveMember", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncRemoveMember),
                   &message_of);
}

// Both texts are set each time, and the signature has no way to say "leave as it is". A caller
// that renames a workspace must pass its current description along, or the request carries
// whatever it passed instead.
Task<std::string> GrpcApiClient::update_workspace(std::string token, std::string workspace_id,
                                                  std::string name, std::string description) {
  quenlo::UpdateWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_name(std::move(name));
  request.set_description(std::move(description));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.Update", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncUpdate),
                   &message_of);
}

// Mirror of de_activate_workspace. The label, the request type and the stub method have to name
// the same RPC. The compiler matches only the last two; a wrong label would still compile.
Task<std::string> GrpcApiClient::activate_workspace(std::string token, std::string workspace_id,
                                                    std::string reason) {
  quenlo::ActivateWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_reason(std::move(reason));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.Activate", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncActivate),
                   &message_of);
}

Task<std::string> GrpcApiClient::de_activate_workspace(std::string token, std::string workspace_id,
                                                       std::string reason) {
  quenlo::DeActivateWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_reason(std::move(reason));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.DeActivate", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncDeActivate),
                   &message_of);
}

// A different RPC from delete_workspace: this one calls SetDelete and carries the refund flag,
// while that one calls Delete with the id alone. As in transfer_ownership, the flag is forwarded
// without being tested.
Task<std::string> GrpcApiClient::set_delete_workspace(std::string token, std::string workspace_id,
                                                      bool refund_statement_accepted) {
  quenlo::SetDeleteWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_refund_statement_accepted(refund_statement_accepted);
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.SetDelete", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncSetDelete),
                   &message_of);
}

// Takes a reason, as activation and deactivation do, where set_delete_workspace takes the refund
// flag.
Task<std::string> GrpcApiClient::un_delete_workspace(std::string token, std::string workspace_id,
                                                     std::string reason) {
  quenlo::UnDeleteWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_reason(std::move(reason));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.UnDelete", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncUnDelete),
                   &message_of);
}

// Asks for no reason, flag or confirmation, so any question to the user belongs before this call.
Task<std::string> GrpcApiClient::delete_workspace(std::string token, std::string workspace_id) {
  quenlo::DeleteWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.Delete", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncDelete),
                   &message_of);
}

// Differs from list_workspaces_paginated_root only in the RPC it calls; the request builder and
// the reply mapper are the same. limit goes before page both here and in list_request, and a swap
// would compile.
Task<ListWorkspacesDetailResponseDto> GrpcApiClient::list_workspaces_paginated(
    std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) {
  return map_reply(
      call_rpc<WorkspaceStub>("WorkspaceService.ListPaginated", list_request(limit, page, std::move(search)),
                              CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                              &WorkspaceStub::PrepareAsyncListPaginated),
      &workspaces_of);
}

// Sends no page or limit, so the caller has no way to ask for a part of the list. Only ids come
// back, with no workspace details.
Task<std::vector<std::string>> GrpcApiClient::list_all_workspace_ids(std::string token) {
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.ListAllIDs", quenlo::ListAllIDsRequest{},
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncListAllIDs),
                   &ids_of);
}

// Keep the label and the stub method on the Root variant: both listings use the same message
// types, so mixing up the two methods would compile.
Task<ListWorkspacesDetailResponseDto> GrpcApiClient::list_workspaces_paginated_root(
    std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) {
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.ListPaginatedRoot",
                                           list_request(limit, page, std::move(search)),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncListPaginatedRoot),
                   &workspaces_of);
}

// The only coroutine among these operations; the others just build a task and return it. The
// invalid_argument below is therefore caught into this task's promise and does not leave the call
// itself as an ordinary throw would. The arguments are taken by value, so the coroutine's frame
// has its own copies across the suspension. The client is reached through this and is not copied,
// so it must outlive the task.
Task<std::string> GrpcApiClient::create_invite(std::string token, std::string workspace_id, std::int64_t acl,
                                               std::optional<int> max_uses,
                                               std::optional<std::string> expires_at) {
  quenlo::CreateInviteRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_acl(acl);
  // Without a value the field stays unset, which differs from sending a number: an explicit 0 is
  // sent as 0.
  if (max_uses) request.set_max_uses(*max_uses);
  if (expires_at) {
    // A text without an offset is local time, a bare date local midnight.
    const auto instant = parse_iso_date_time(*expires_at);
    // Thrown before the RPC is created, so nothing is sent. Skipping the bad text instead would
    // send an invitation request with no expiry at all, the same as when the caller gave none.
    if (!instant) throw std::invalid_argument("the invitation's expiry is not an ISO 8601 date-time");
    *request.mutable_expires_at() = date_to_timestamp(instant->time_point());
  }
  // The request is complete by now and is moved away here, so fields must be set above this point.
  // The inner task is a local of this coroutine and is destroyed along with its frame.
  auto call =
      map_reply(call_rpc<WorkspaceStub>("WorkspaceService.CreateInvite", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                        &WorkspaceStub::PrepareAsyncCreateInvite),
                &message_of);
  // The named task has to be turned into an rvalue by hand for the await; it is not used again
  // afterwards.
  co_return co_await std::move(call);
}

// There is no page parameter: the request asks for page 1, so limit is the only control over how
// much comes back. With a limit of 50, entries beyond the first 50 can be asked for only by
// raising the limit. It is narrowed to 32 bits, as in list_request.
Task<ListInvitesResponseDto> GrpcApiClient::list_invites(std::string token, std::string workspace_id,
                                                         std::int64_t limit,
                                                         std::optional<std::string> search) {
  quenlo::ListInvitesRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_page(1);
  request.set_limit(static_cast<std::int32_t>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(search.value_or(""));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.ListInvites", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncListInvites),
                   [](quenlo::ListInvitesResponse r) { return ListInvitesResponseDto::from_proto(r); });
}

// Also fixed to page 1, so a longer stretch of the journal needs a larger limit. Unlike
// list_invites, it offers no search.
Task<ListActivityJournalResponseDto> GrpcApiClient::list_activity_journal(std::string token,
                                                                          std::string workspace_id,
                                                                          std::int64_t limit) {
  quenlo::ListActivityJournalRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_page(1);
  request.set_limit(static_cast<std::int32_t>(limit));
  return map_reply(
      call_rpc<WorkspaceStub>("WorkspaceService.ListActivityJournal", std::move(request),
                              CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                              &WorkspaceStub::PrepareAsyncListActivityJournal),
      [](quenlo::ListActivityJournalResponse r) { return ListActivityJournalResponseDto::from_proto(r); });
}

// Expects the invitation's id, not the invite token that connect_by_invite takes. Both are
// strings, so passing the wrong one compiles.
Task<std::string> GrpcApiClient::deactivate_invite(std::string token, std::string workspace_id,
                                                   std::string invite_id) {
  quenlo::DeactivateInviteRequest request;
  request.set_workspace_id(std::move(workspace_id));
  request.set_invite_id(std::move(invite_id));
  return map_reply(call_rpc<WorkspaceStub>("WorkspaceService.DeactivateInvite", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().workspace.get(),
                                           &WorkspaceStub::PrepareAsyncDeactivateInvite),
                   &message_of);
}

}  // namespace app
