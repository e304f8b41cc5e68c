/*
 * Runs the workspace calls under the account token and keeps ws_tokens_ in step with them. The
 * three entering methods note the held access token, start their call and pass both to enter,
 * which swaps the pair and then ends the old session; disconnect clears the pair. The remaining
 * methods forward their arguments and map the reply where a domain type is needed. Their parameter
 * order often differs from that of the API call, and many neighbours are both strings, so check
 * the order when changing either side.
 */
#include "app/data/repositories/workspace_repository_impl.h"

#include "app/data/mappers/account_mappers.h"
#include "app/data/mappers/workspace_mappers.h"
#include "app/data/repositories/token_checks.h"
#include "app/utils/text/ascii_text.h"

namespace app {

std::string WorkspaceRepositoryImpl::token() const {
  return account_token(tokens_);
}

// Returns a copy, so the value stays usable after enter has replaced the pair.
std::string WorkspaceRepositoryImpl::held_access() const {
  const auto& held = ws_tokens_.cached();
  return held ? held->access_token : std::string();
}

// The call is awaited before anything changes: if it throws, the old pair stays held and its
// session is not revoked.
Task<TokenPair> WorkspaceRepositoryImpl::enter(std::string previous_access, Task<TokenPairModel> call) {
  const TokenPairModel reply = co_await std::move(call);
  const TokenPair pair = to_domain(reply);
  // Saving replaces the old pair, which is why the old access token comes in as an argument
  // instead of being read here.
  ws_tokens_.save(pair);
  auto revoke = revoke_previous_session(std::move(previous_access));
  co_await std::move(revoke);
  co_return pair;
}

Task<void> WorkspaceRepositoryImpl::revoke_previous_session(std::string previous_access) {
  // A previous token made only of spaces becomes empty here and returns without a server call,
  // just like no token at all.
  const std::string access = trim_ascii(previous_access);
  if (access.empty()) co_return;
  // The await has to stay inside the try, since a task's failure surfaces when it is awaited. An
  // error that escaped would keep enter from returning the pair it has already saved.
  try {
    auto call = revoke_api_.logout_ws(access);
    co_await std::move(call);
  } catch (...) {
    // The new session stands whatever became of the old one.
  }
}

Task<TokenPair> WorkspaceRepositoryImpl::connect(std::string workspace_id) {
  // Read before the call is awaited; once enter has saved the new pair, the old token can no
  // longer be found in ws_tokens_.
  std::string previous = held_access();
  // token() throws here when there is no account token, before enter runs, so the held workspace
  // pair is untouched.
  auto call = api_.connect(token(), std::move(workspace_id));
  auto entering = enter(std::move(previous), std::move(call));
  co_return co_await std::move(entering);
}

Task<TokenPair> WorkspaceRepositoryImpl::create_and_connect(std::string description, std::string name) {
  std::string previous = held_access();
  // Description and name arrive in the opposite order from the one the API takes: ("Goods in
  // stock", "Main") goes out as "Main", "Goods in stock".
  auto call = api_.create_and_connect(token(), std::move(name), std::move(description));
  auto entering = enter(std::move(previous), std::move(call));
  co_return co_await std::move(entering);
}

// Follows the same steps as connect, but sends the invite token in place of a workspace id.
Task<TokenPair> WorkspaceRepositoryImpl::connect_by_invite(std::string invite_token) {
  std::string previous = held_access();
  auto call = api_.connect_by_invite(token(), std::move(invite_token));
  auto entering = enter(std::move(previous), std::move(call));
  co_return co_await std::move(entering);
}

// Sends the account token, not the access token of the workspace pair being left.
Task<std::string> WorkspaceRepositoryImpl::disconnect() {
  auto call = api_.disconnect(token());
  std::string message = co_await std::move(call);
  // Reached only when the call has succeeded; if it throws, the pair stays held and disconnect can
  // be called again.
  ws_tokens_.clear();
  co_return message;
}

// The acl comes first here and last in the API call, while the workspace id moves from last to
// first after the token.
Task<std::string> WorkspaceRepositoryImpl::add_member_by_email(std::int64_t acl, std::string email,
                                                               std::string workspace_id) {
  auto call = api_.add_member_by_email(token(), std::move(workspace_id), std::move(email), acl);
  co_return co_await std::move(call);
}

// An absent page or search is passed on as absent; no default is filled in here.
Task<PaginatedMembers> WorkspaceRepositoryImpl::list_members(std::int64_t page_size, std::string workspace_id,
                                                             std::optional<std::int64_t> page,
                                                             std::optional<std::string> search) {
  auto call = api_.list_members(token(), std::move(workspace_id), page_size, page, std::move(search));
  const ListMembersResponseDto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// The member id comes first here, but the workspace id comes first in the API call. Both are
// strings, so the compiler would not notice a swap; remove_member has the same reversal.
Task<std::string> WorkspaceRepositoryImpl::update_member_acl(std::string member_id, std::int64_t new_acl,
                                                             std::string workspace_id) {
  auto call = api_.update_member_acl(token(), std::move(workspace_id), std::move(member_id), new_acl);
  co_return co_await std::move(call);
}

// The flag is forwarded as given and not tested here, so false also goes out with the request.
Task<std::string> WorkspaceRepositoryImpl::transfer_ownership(std::string new_owner_email,
                                                              bool refund_statement_accepted,
                                                              std::string workspace_id) {
  auto call = api_.transfer_ownership(token(), std::move(workspace_id), std::move(new_owner_email),
                                      refund_statement_accepted);
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::remove_member(std::string member_id, std::string workspace_id) {
  auto call = api_.remove_member(token(), std::move(workspace_id), std::move(member_id));
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::update_workspace(std::string description, std::string name,
                                                            std::string workspace_id) {
  auto call =
      api_.update_workspace(token(), std::move(workspace_id), std::move(name), std::move(description));
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::activate_workspace(std::string reason, std::string workspace_id) {
  auto call = api_.activate_workspace(token(), std::move(workspace_id), std::move(reason));
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::de_activate_workspace(std::string reason,
                                                                 std::string workspace_id) {
  auto call = api_.de_activate_workspace(token(), std::move(workspace_id), std::move(reason));
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::set_delete_workspace(bool refund_statement_accepted,
                                                                std::string workspace_id) {
  auto call = api_.set_delete_workspace(token(), std::move(workspace_id), refund_statement_accepted);
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::un_delete_workspace(std::string reason, std::string workspace_id) {
  auto call = api_.un_delete_workspace(token(), std::move(workspace_id), std::move(reason));
  co_return co_await std::move(call);
}

Task<std::string> WorkspaceRepositoryImpl::delete_workspace(std::string workspace_id) {
  auto call = api_.delete_workspace(token(), std::move(workspace_id));
  co_return co_await std::move(call);
}

Task<PaginatedWorkspaceDetails> WorkspaceRepositoryImpl::list_workspaces_paginated(
    std::int64_t page_size, std::int64_t page, std::optional<std::string> search) {
  auto call = api_.list_workspaces_paginated(token(), page_size, page, std::move(search));
  const ListWorkspacesDetailResponseDto reply = co_await std::move(call);
  co_return to_domain(reply);
}

// Same arguments, reply type and mapping as list_workspaces_paginated; only the API method
// differs.
Task<PaginatedWorkspaceDetails> WorkspaceRepositoryImpl::list_workspaces_paginated_root(
    std::int64_t page_size, std::int64_t page, std::optional<std::string> search) {
  auto call = api_.list_workspaces_paginated_root(token(), page_size, page, std::move(search));
  const ListWorkspacesDetailResponseDto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<std::vector<std::string>> WorkspaceRepositoryImpl::list_all_workspace_ids() {
  auto call = api_.list_all_workspace_ids(token());
  co_return co_await std::move(call);
}

// expires_at stands before max_uses here and after it in the API call. Either may be absent and is
// then passed on as absent.
Task<std::string> WorkspaceRepositoryImpl::create_invite(std::int64_t acl,
                                                         std::optional<std::string> expires_at,
                                                         std::optional<int> max_uses,
                                                         std::string workspace_id) {
  auto call = api_.create_invite(token(), std::move(workspace_id), acl, max_uses, std::move(expires_at));
  co_return co_await std::move(call);
}

// Takes no page number, unlike list_members, so page_size is the only paging value the caller can
// set.
Task<PaginatedInvites> WorkspaceRepositoryImpl::list_invites(std::int64_t page_size,
                                                             std::optional<std::string> search,
                                                             std::string workspace_id) {
  auto call = api_.list_invites(token(), std::move(workspace_id), page_size, std::move(search));
  const ListInvitesResponseDto reply = co_await std::move(call);
  co_return to_domain(reply);
}

Task<std::vector<WorkspaceAuditEvent>> WorkspaceRepositoryImpl::list_activity_journal(
    std::int64_t page_size, std::string workspace_id) {
  auto call = api_.list_activity_journal(token(), std::move(workspace_id), page_size);
  const ListActivityJournalResponseDto reply = co_await std::move(call);
  // Only the events of the reply are mapped, so the caller gets a plain vector without paging
  // data.
  co_return to_domain_list(reply.events);
}

Task<std::string> WorkspaceRepositoryImpl::deactivate_invite(std::string invite_id,
                                                             std::string workspace_id) {
  auto call = api_.deactivate_invite(token(), std::move(workspace_id), std::move(invite_id));
  co_return co_await std::move(call);
}

}  // namespace app
