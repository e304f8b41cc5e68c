// The workspace session's way to the server: leaving the workspace and the
// pages of its members, through the workspace use cases.
#pragma once

#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/helpers/services/session/workspace_session_service.h"

namespace app {

class WorkspaceUseCasesGateway final : public WorkspaceSessionGateway {
 public:
  WorkspaceUseCasesGateway(WorkspaceUseCases& workspaces, WsTokenManager& workspace_tokens)
      : workspaces_(workspaces), workspace_tokens_(workspace_tokens) {}

  // Leaves on the server; the workspace pair is dropped once it answers,
  // and also when the server refuses or cannot be reached: the session ends
  // here either way, and a pair kept after it would go out with later calls
  // that take the active token.
  Task<void> disconnect() override;
  // The page asked for, with the server's page count: the session reads on
  // while the page it asked for is below that count, so a server that
  // repeats its page number cannot keep it reading for ever.
  Task<WorkspaceMemberPage> list_members(std::string workspace_id, int page, int page_size) override;

 private:
  WorkspaceUseCases& workspaces_;
  WsTokenManager& workspace_tokens_;
};

}  // namespace app
