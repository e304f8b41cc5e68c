// WorkspaceService: workspaces, members, invitations and entering a workspace.
// Operations are added with the family (docs/data-layer.md); entering a
// workspace is needed by the refreshing client's reconnect already.
#pragma once

#include <string>

#include "app/core/async/task.h"
#include "app/data/models/token_pair_model.h"

namespace app {

class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;

  // WorkspaceService.Connect with the account token: the workspace's pair.
  virtual Task<TokenPairModel> connect(std::string token, std::string workspace_id) = 0;
};

}  // namespace app
