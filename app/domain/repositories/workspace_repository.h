// Workspaces: entering and leaving, the lists, the lifecycle, members,
// invitations and the activity journal. Every operation checks the account
// token first; "message" results are the server's texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/auth_session.h"
#include "app/domain/entities/workspace.h"

namespace app {

class WorkspaceRepository {
 public:
  virtual ~WorkspaceRepository() = default;

  // Entering: the new workspace pair is held at once, then the previous
  // workspace session (if any) is ended, whose failure is ignored. A failing
  // call leaves the held pair as it was.
  virtual Task<TokenPair> connect(std::string workspace_id) = 0;
  virtual Task<TokenPair> create_and_connect(std::string description, std::string name) = 0;
  virtual Task<TokenPair> connect_by_invite(std::string invite_token) = 0;
  // The workspace pair is dropped only once the server has answered.
  virtual Task<std::string> disconnect() = 0;

  virtual Task<std::string> add_member_by_email(std::int64_t acl, std::string email,
                                                std::string workspace_id) = 0;
  virtual Task<PaginatedMembers> list_members(std::int64_t page_size, std::string workspace_id,
                                              std::optional<std::int64_t> page,
                                              std::optional<std::string> search) = 0;
  virtual Task<std::string> update_member_acl(std::string member_id, std::int64_t new_acl,
                                              std::string workspace_id) = 0;
  virtual Task<std::string> transfer_ownership(std::string new_owner_email, bool refund_statement_accepted,
                                               std::string workspace_id) = 0;
  virtual Task<std::string> remove_member(std::string member_id, std::string workspace_id) = 0;

  virtual Task<std::string> update_workspace(std::string description, std::string name,
                                             std::string workspace_id) = 0;
  virtual Task<std::string> activate_workspace(std::string reason, std::string workspace_id) = 0;
  virtual Task<std::string> de_activate_workspace(std::string reason, std::string workspace_id) = 0;
  virtual Task<std::string> set_delete_workspace(bool refund_statement_accepted,
                                                 std::string workspace_id) = 0;
  virtual Task<std::string> un_delete_workspace(std::string reason, std::string workspace_id) = 0;
  virtual Task<std::string> delete_workspace(std::string workspace_id) = 0;

  virtual Task<PaginatedWorkspaceDetails> list_workspaces_paginated(std::int64_t page_size, std::int64_t page,
                                                                    std::optional<std::string> search) = 0;
  virtual Task<PaginatedWorkspaceDetails> list_workspaces_paginated_root(
      std::int64_t page_size, std::int64_t page, std::optional<std::string> search) = 0;
  virtual Task<std::vector<std::string>> list_all_workspace_ids() = 0;

  // The expiry is an ISO 8601 date or date-time text.
  virtual Task<std::string> create_invite(std::int64_t acl, std::optional<std::string> expires_at,
                                          std::optional<int> max_uses, std::string workspace_id) = 0;
  virtual Task<PaginatedInvites> list_invites(std::int64_t page_size, std::optional<std::string> search,
                                              std::string workspace_id) = 0;
  virtual Task<std::vector<WorkspaceAuditEvent>> list_activity_journal(std::int64_t page_size,
                                                                       std::string workspace_id) = 0;
  virtual Task<std::string> deactivate_invite(std::string invite_id, std::string workspace_id) = 0;
};

}  // namespace app
