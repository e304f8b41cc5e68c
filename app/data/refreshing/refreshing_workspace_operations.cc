// The workspace operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// The account token: a workspace is entered, listed and administered with
// the account's session (the reconnect enters the current workspace this
// way too).
Task<TokenPairModel> RefreshingApiClient::connect(std::string, std::string workspace_id) {
  // The unnamed first string is ignored here as in the rest of the group. The token pair is
  // returned to the caller through the task; this body does not store it.
  return auth_call(&WorkspaceApiClient::connect, std::move(workspace_id));
}

// Creates and enters in one inner operation, so the caller gets the token pair directly and needs
// no connect call with the new id.
Task<TokenPairModel> RefreshingApiClient::create_and_connect(std::string, std::string name,
                                                             std::string description) {
  return auth_call(&WorkspaceApiClient::create_and_connect, std::move(name), std::move(description));
}

// The invite token is an ordinary argument of the operation and has no part in choosing the
// session token, which still comes from auth_call. No workspace id is needed.
Task<TokenPairModel> RefreshingApiClient::connect_by_invite(std::string, std::string invite_token) {
  return auth_call(&WorkspaceApiClient::connect_by_invite, std::move(invite_token));
}

// The active token: leaving ends the session of the workspace entered.
Task<std::string> RefreshingApiClient::disconnect(std::string) {
  // Takes no workspace id: the token that active_call picks is all that tells which session to
  // end. With auth_call here the request would carry the account token even inside a workspace.
  return active_call(&WorkspaceApiClient::disconnect);
}

// The workspace token: a member is added inside the workspace entered.
Task<std::string> RefreshingApiClient::add_member_by_email(std::string, std::string workspace_id,
                                                           std::string email, std::int64_t acl) {
  // The one operation of this group that goes through ws_call. The workspace id is still passed as
  // an argument, beside the token.
  return ws_call(&WorkspaceApiClient::add_member_by_email, std::move(workspace_id), std::move(email), acl);
}

// Back to the account token: listing the members of a workspace does not need that workspace to be
// entered, as the id names it.
Task<ListMembersResponseDto> RefreshingApiClient::list_members(std::string, std::string workspace_id,
                                                               std::int64_t limit,
                                                               std::optional<std::int64_t> page,
                                                               std::optional<std::string> search) {
  // The required limit goes before the optional page, and an empty page is passed on without a
  // default.
  return auth_call(&WorkspaceApiClient::list_members, std::move(workspace_id), limit, page,
                   std::move(search));
}

Task<std::string> RefreshingApiClient::update_member_acl(std::string, std::string workspace_id,
                                                         std::string member_id, std::int64_t new_acl) {
  // The workspace and the member are both strings, workspace first. The new acl is passed as one
  // whole value, so a caller changing part of it has to send the complete result.
  return auth_call(&WorkspaceApiClient::update_member_acl, std::move(workspace_id), std::move(member_id),
                   new_acl);
}

// The new owner is named by email, while update_member_acl and remove_member use a member id.
Task<std::string> RefreshingApiClient::transfer_ownership(std::string, std::string workspace_id,
                                                          std::string new_owner_email,
                                                          bool refund_statement_accepted) {
  // The flag is passed on as given: false does not stop the call here, so the answer to a refusal
  // comes from further in.
  return auth_call(&WorkspaceApiClient::transfer_ownership, std::move(workspace_id),
                   std::move(new_owner_email), refund_statement_accepted);
}

Task<std::string> RefreshingApiClient::remove_member(std::string, std::string workspace_id,
                                                     std::string member_id) {
  return auth_call(&WorkspaceApiClient::remove_member, std::move(workspace_id), std::move(member_id));
}

Task<std::string> RefreshingApiClient::update_workspace(std::string, std::string workspace_id,
                                                        std::string name, std::string description) {
  // Name and description are both plain strings, not optionals, so there is no way to say "leave
  // unchanged": a caller renaming a workspace also has to send the current description.
  return auth_call(&WorkspaceApiClient::update_workspace, std::move(workspace_id), std::move(name),
                   std::move(description));
}

Task<std::string> RefreshingApiClient::activate_workspace(std::string, std::string workspace_id,
                                                          std::string reason) {
  return auth_call(&WorkspaceApiClient::activate_workspace, std::move(workspace_id), std::move(reason));
}

// Same arguments as activate_workspace, workspace id and then reason. The two bodies differ in the
// member pointer alone.
Task<std::string> RefreshingApiClient::de_activate_workspace(std::string, std::string workspace_id,
                                                             std::string reason) {
  return auth_call(&WorkspaceApiClient::de_activate_workspace, std::move(workspace_id), std::move(reason));
}

// Takes the refund flag, while its counterpart un_delete_workspace takes a reason. It is a
// separate operation from delete_workspace, which needs just the id.
Task<std::string> RefreshingApiClient::set_delete_workspace(std::string, std::string workspace_id,
                                                            bool refund_statement_accepted) {
  return auth_call(&WorkspaceApiClient::set_delete_workspace, std::move(workspace_id),
                   refund_statement_accepted);
}

Task<std::string> RefreshingApiClient::un_delete_workspace(std::string, std::string workspace_id,
                                                           std::string reason) {
  return auth_call(&WorkspaceApiClient::un_delete_workspace, std::move(workspace_id), std::move(reason));
}

Task<std::string> RefreshingApiClient::delete_workspace(std::string, std::string workspace_id) {
  return auth_call(&WorkspaceApiClient::delete_workspace, std::move(workspace_id));
}

Task<ListWorkspacesDetailResponseDto> RefreshingApiClient::list_workspaces_paginated(
    std::string, std::int64_t limit, std::int64_t page, std::optional<std::string> search) {
  // Limit goes before page, both 64-bit integers: 20 per page and page 3 are passed as 20, 3.
  return auth_call(&WorkspaceApiClient::list_workspaces_paginated, limit, page, std::move(search));
}

Task<std::vector<std::string>> RefreshingApiClient::list_all_workspace_ids(std::string) {
  return auth_call(&WorkspaceApiClient::list_all_workspace_ids);
}

// Has the same signature and result type as list_workspaces_paginated and uses the same wrapper;
// choosing the other inner operation is what sets it apart.
Task<ListWorkspacesDetailResponseDto> RefreshingApiClient::list_workspaces_paginated_root(
    std::string, std::int64_t limit, std::int64_t page, std::optional<std::string> search) {
  return auth_call(&WorkspaceApiClient::list_workspaces_paginated_root, limit, page, std::move(search));
}

// An empty max_uses or expires_at is kept as empty, so "not given" stays distinct from zero or an
// empty string. The expiry is text and its format is not checked here.
Task<std::string> RefreshingApiClient::create_invite(std::string, std::string workspace_id, std::int64_t acl,
                                                     std::optional<int> max_uses,
                                                     std::optional<std::string> expires_at) {
  return auth_call(&WorkspaceApiClient::create_invite, std::move(workspace_id), acl, max_uses,
                   std::move(expires_at));
}

Task<ListInvitesResponseDto> RefreshingApiClient::list_invites(std::string, std::string workspace_id,
                                                               std::int64_t limit,
                                                               std::optional<std::string> search) {
  // There is a limit but no page argument, so a caller cannot ask for a following page through
  // this operation.
  return auth_call(&WorkspaceApiClient::list_invites, std::move(workspace_id), limit, std::move(search));
}

Task<ListActivityJournalResponseDto> RefreshingApiClient::list_activity_journal(std::string,
                                                                                std::string workspace_id,
                                                                                std::int64_t limit) {
  return auth_call(&WorkspaceApiClient::list_activity_journal, std::move(workspace_id), limit);
}

// Needs the invite id and not the invite token that connect_by_invite takes. Both are strings, so
// the compiler does not tell them apart.
Task<std::string> RefreshingApiClient::deactivate_invite(std::string, std::string workspace_id,
                                                         std::string invite_id) {
  return auth_call(&WorkspaceApiClient::deactivate_invite, std::move(workspace_id), std::move(invite_id));
}

}  // namespace app
