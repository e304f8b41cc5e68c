// WorkspaceService: workspaces, members, invitations and entering a workspace.
// Entering comes first because the workspace reconnect of the refreshing
// client needs it; the other operations are added with the family
// (docs/data-layer.md).
#pragma once

#include <string>

#include "app/core/async/task.h"
#include "app/data/models/token_pair_model.h"

namespace app {

class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;

  // Enters the workspace: its token pair, which the caller stores.
  virtual Task<TokenPairModel> connect(std::string token, std::string workspace_id) = 0;
};

}  // namespace app
