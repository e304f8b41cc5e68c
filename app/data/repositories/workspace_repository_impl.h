// WorkspaceRepositoryImpl: the workspace family over "authorizedClient",
// with the account-token check before every call. It holds the workspace
// pair: entering saves the new pair before the previous workspace session
// is ended (through the second client handle), leaving drops it once the
// server has answered.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/workspace_repository.h"

namespace app {

class WorkspaceRepositoryImpl final : public WorkspaceRepository {
 public:
  // `api` makes every call; `revoke_api` only ends a previous workspace
  // session (the locator gives "authorizedClient" for both).
  WorkspaceRepositoryImpl(ApiClient& api, ApiClient& revoke_api, AuthTokenManager& tokens,
                          WsTokenManager& ws_tokens)
      : api_(api), revoke_api_(revoke_api), tokens_(tokens), ws_tokens_(ws_tokens) {}

  Task<TokenPair> connect(std::string workspace_id) override;
  Task<TokenPair> create_and_connect(std::string description, std::string name) override;
  Task<TokenPair> connect_by_invite(std::string invite_token) override;
  Task<std::string> disconnect() override;

  Task<std::string> add_member_by_email(std::int64_t acl, std::string email,
                                        std::string workspace_id) override;
  Task<PaginatedMembers> list_members(std::int64_t page_size, std::string workspace_id,
                                      std::optional<std::int64_t> page,
                                      std::optional<std::string> search) override;
  Task<std::string> update_member_acl(std::string member_id, std::int64_t new_acl,
                                      std::string workspace_id) override;
  Task<std::string> transfer_ownership(std::string new_owner_email, bool refund_statement_accepted,
                                       std::string workspace_id) override;
  Task<std::string> remove_member(std::string member_id, std::string workspace_id) override;

  Task<std::string> update_workspace(std::string description, std::string name,
                                     std::string workspace_id) override;
  Task<std::string> activate_workspace(std::string reason, std::string workspace_id) override;
  Task<std::string> de_activate_workspace(std::string reason, std::string workspace_id) override;
  Task<std::string> set_delete_workspace(bool refund_statement_accepted, std::string workspace_id) override;
  Task<std::string> un_delete_workspace(std::string reason, std::string workspace_id) override;
  Task<std::string> delete_workspace(std::string workspace_id) override;

  Task<PaginatedWorkspaceDetails> list_workspaces_paginated(std::int64_t page_size, std::int64_t page,
                                                            std::optional<std::string> search) override;
  Task<PaginatedWorkspaceDetails> list_workspaces_paginated_root(std::int64_t page_size, std::int64_t page,
                                                                 std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_workspace_ids() override;

  Task<std::string> create_invite(std::int64_t acl, std::optional<std::string> expires_at,
                                  std::optional<int> max_uses, std::string workspace_id) override;
  Task<PaginatedInvites> list_invites(std::int64_t page_size, std::optional<std::string> search,
                                      std::string workspace_id) override;
  Task<std::vector<WorkspaceAuditEvent>> list_activity_journal(std::int64_t page_size,
                                                               std::string workspace_id) override;
  Task<std::string> deactivate_invite(std::string invite_id, std::string workspace_id) override;

 private:
  // The access token of the workspace pair held now ("" for none).
  std::string held_access() const;
  // The three ways in share one road: await the call, hold the new pair,
  // then end the session of the pair held before.
  Task<TokenPair> enter(std::string previous_access, Task<TokenPairModel> call);
  // Ends the workspace session of `previous_access` (trimmed; nothing for
  // none or blank); every failure is ignored.
  Task<void> revoke_previous_session(std::string previous_access);
  std::string token() const;

  ApiClient& api_;
  ApiClient& revoke_api_;
  AuthTokenManager& tokens_;
  WsTokenManager& ws_tokens_;
};

}  // namespace app
