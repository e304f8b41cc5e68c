// WorkspaceService: workspaces, members, invitations and entering a workspace.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;
};

}  // namespace app
