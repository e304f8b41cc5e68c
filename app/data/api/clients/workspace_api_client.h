// WorkspaceService: entering and leaving workspaces, the workspace lists,
// the lifecycle, members, invitations and the activity journal. Every
// operation takes the token first; the refreshing client sends the account
// token, except for disconnect (the active token) and add_member_by_email
// (the workspace token).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/token_pair_model.h"
#include "app/data/models/workspace_models.h"

namespace app {

class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;

  // Entering: the workspace's token pair, which the caller stores.
  virtual Task<TokenPairModel> connect(std::string token, std::string workspace_id) = 0;
  virtual Task<TokenPairModel> create_and_connect(std::string token, std::string name,
                                                  std::string description) = 0;
  virtual Task<TokenPairModel> connect_by_invite(std::string token, std::string invite_token) = 0;
  // The server's message text, as for every operation below that answers a
  // text.
  virtual Task<std::string> disconnect(std::string token) = 0;

  virtual Task<std::string> add_member_by_email(std::string token, std::string workspace_id,
                                                std::string email, std::int64_t acl) = 0;
  // Page 1 when none; no search is sent as "".
  virtual Task<ListMembersResponseDto> list_members(std::string token, std::string workspace_id,
                                                    std::int64_t limit, std::optional<std::int64_t> page,
                                                    std::optional<std::string> search) = 0;
  virtual Task<std::string> update_member_acl(std::string token, std::string workspace_id,
                                              std::string member_id, std::int64_t new_acl) = 0;
  virtual Task<std::string> transfer_ownership(std::string token, std::string workspace_id,
                                               std::string new_owner_email,
                                               bool refund_statement_accepted) = 0;
  virtual Task<std::string> remove_member(std::string token, std::string workspace_id,
                                          std::string member_id) = 0;

  virtual Task<std::string> update_workspace(std::string token, std::string workspace_id, std::string name,
                                             std::string description) = 0;
  virtual Task<std::string> activate_workspace(std::string token, std::string workspace_id,
                                               std::string reason) = 0;
  virtual Task<std::string> de_activate_workspace(std::string token, std::string workspace_id,
                                                  std::string reason) = 0;
  virtual Task<std::string> set_delete_workspace(std::string token, std::string workspace_id,
                                                 bool refund_statement_accepted) = 0;
  virtual Task<std::string> un_delete_workspace(std::string token, std::string workspace_id,
                                                std::string reason) = 0;
  virtual Task<std::string> delete_workspace(std::string token, std::string workspace_id) = 0;

  // The caller's workspaces and, for administrators, all workspaces; no
  // search is sent as "".
  virtual Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated(
      std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) = 0;
  virtual Task<std::vector<std::string>> list_all_workspace_ids(std::string token) = 0;
  virtual Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated_root(
      std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) = 0;

  // The use limit and the expiry are sent only when given; the expiry is an
  // ISO 8601 date or date-time (local time without an offset), and any other
  // text fails with std::invalid_argument before anything is sent.
  virtual Task<std::string> create_invite(std::string token, std::string workspace_id, std::int64_t acl,
                                          std::optional<int> max_uses,
                                          std::optional<std::string> expires_at) = 0;
  // The first page only.
  virtual Task<ListInvitesResponseDto> list_invites(std::string token, std::string workspace_id,
                                                    std::int64_t limit,
                                                    std::optional<std::string> search) = 0;
  virtual Task<ListActivityJournalResponseDto> list_activity_journal(std::string token,
                                                                     std::string workspace_id,
                                                                     std::int64_t limit) = 0;
  virtual Task<std::string> deactivate_invite(std::string token, std::string workspace_id,
                                              std::string invite_id) = 0;
};

}  // namespace app
