// WorkspaceApiClient operations of RefreshingApiClient.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Entering a workspace carries the account token (never the workspace's).
Task<TokenPairModel> RefreshingApiClient::connect(std::string, std::string workspace_id) {
  return auth_call(&WorkspaceApiClient::connect, std::move(workspace_id));
}

}  // namespace app
