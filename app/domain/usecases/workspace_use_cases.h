// What the workspace screens and the workspace session call: arguments in
// the order the screens pass them, page sizes fixed here.
#pragma once

#include "app/domain/repositories/workspace_repository.h"

namespace app {

// Forwards workspace connection, membership, lifecycle, invitation and journal calls to the
// workspace repository. Each method makes one repository call and returns its task unawaited.
// Where the screens give no page size, one of the constants below is inserted as the first
// argument. The connecting calls return a TokenPair to the caller and store nothing here, so this
// object doesn't know which workspace is connected, and the member and journal calls carry a
// workspace id.
class WorkspaceUseCases {
 public:
  // Shared by the user's list and the administrators' list, so changing it alters both.
  static constexpr std::int64_t kWorkspacePageSize = 20;
  // Invitations and journal events: the first 100 only.
  static constexpr std::int64_t kInvitePageSize = 100;
  // Separate from the invitation size although equal, so either can change alone.
  static constexpr std::int64_t kJournalPageSize = 100;

  explicit WorkspaceUseCases(WorkspaceRepository& repository) : repository_(repository) {}

  Task<TokenPair> connect(std::string workspace_id) { return repository_.connect(std::move(workspace_id)); }
  Task<TokenPair> create_and_connect(std::string description, std::string name) {
    // The description comes before the name; both are strings, so swapped arguments still compile.
    return repository_.create_and_connect(std::move(description), std::move(name));
  }
  Task<TokenPair> connect_by_invite(std::string invite_token) {
    return repository_.connect_by_invite(std::move(invite_token));
  }
  Task<std::string> disconnect() { return repository_.disconnect(); }

  Task<std::string> add_member_by_email(std::int64_t acl, std::string email, std::string workspace_id) {
    return repository_.add_member_by_email(acl, std::move(email), std::move(workspace_id));
  }
  // The caller's page size; page 1 when none.
  Task<PaginatedMembers> list_members(std::int64_t page_size, std::string workspace_id,
                                      std::optional<std::int64_t> page = std::nullopt,
                                      std::optional<std::string> search = std::nullopt) {
    // An absent page is forwarded as absent, so the default isn't filled in here. Unlike the
    // workspace lists, the size comes from the caller and is passed unchecked.
    return repository_.list_members(page_size, std::move(workspace_id), page, std::move(search));
  }
  Task<std::string> update_member_acl(std::string member_id, std::int64_t new_acl, std::string workspace_id) {
    return repository_.update_member_acl(std::move(member_id), new_acl, std::move(workspace_id));
  }
  Task<std::string> transfer_ownership(std::string new_owner_email, bool refund_statement_accepted,
                                       std::string workspace_id) {
    // The flag is forwarded even when false; refusing an unaccepted statement isn't done at this
    // level.
    return repository_.transfer_ownership(std::move(new_owner_email), refund_statement_accepted,
                                          std::move(workspace_id));
  }
  Task<std::string> remove_member(std::string member_id, std::string workspace_id) {
    return repository_.remove_member(std::move(member_id), std::move(workspace_id));
  }

  Task<std::string> update_workspace(std::string description, std::string name, std::string workspace_id) {
    return repository_.update_workspace(std::move(description), std::move(name), std::move(workspace_id));
  }
  Task<std::string> activate_workspace(std::string reason, std::string workspace_id) {
    return repository_.activate_workspace(std::move(reason), std::move(workspace_id));
  }
  Task<std::string> de_activate_workspace(std::string reason, std::string workspace_id) {
    return repository_.de_activate_workspace(std::move(reason), std::move(workspace_id));
  }
  Task<std::string> set_delete_workspace(bool refund_statement_accepted, std::string workspace_id) {
    return repository_.set_delete_workspace(refund_statement_accepted, std::move(workspace_id));
  }
  Task<std::string> un_delete_workspace(std::string reason, std::string workspace_id) {
    return repository_.un_delete_workspace(std::move(reason), std::move(workspace_id));
  }
  Task<std::string> delete_workspace(std::string workspace_id) {
    return repository_.delete_workspace(std::move(workspace_id));
  }

  Task<PaginatedWorkspaceDetails> list_workspaces_paginated(
      std::int64_t page, std::optional<std::string> search = std::nullopt) {
    // The constant goes in front of the page: page 3 becomes a call with 20, 3 and the search.
    return repository_.list_workspaces_paginated(kWorkspacePageSize, page, std::move(search));
  }
  // All workspaces (administrators).
  Task<PaginatedWorkspaceDetails> list_workspaces_paginated_root(
      std::int64_t page, std::optional<std::string> search = std::nullopt) {
    // Same size and argument order as the call above; only the repository method differs.
    return repository_.list_workspaces_paginated_root(kWorkspacePageSize, page, std::move(search));
  }
  Task<std::vector<std::string>> list_all_workspace_ids() { return repository_.list_all_workspace_ids(); }

  Task<std::string> create_invite(std::int64_t acl, std::optional<std::string> expires_at,
                                  std::optional<int> max_uses, std::string workspace_id) {
    // Both limits are optional and independent: an absent expiry or use count is passed on as
    // absent, not replaced by a default.
    return repository_.create_invite(acl, std::move(expires_at), max_uses, std::move(workspace_id));
  }
  Task<PaginatedInvites> list_invites(std::optional<std::string> search, std::string workspace_id) {
    // There's no page parameter, so through this method later entries can only be reached by
    // narrowing the search.
    return repository_.list_invites(kInvitePageSize, std::move(search), std::move(workspace_id));
  }
  Task<std::vector<WorkspaceAuditEvent>> list_activity_journal(std::string workspace_id) {
    // Neither page nor search is offered, so later events can't be reached through this call.
    return repository_.list_activity_journal(kJournalPageSize, std::move(workspace_id));
  }
  Task<std::string> deactivate_invite(std::string invite_id, std::string workspace_id) {
    return repository_.deactivate_invite(std::move(invite_id), std::move(workspace_id));
  }

 private:
  // Must outlive this object, which doesn't own it.
  WorkspaceRepository& repository_;
};

}  // namespace app
