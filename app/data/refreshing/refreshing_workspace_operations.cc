// The workspace operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// The account token: a workspace is entered with the account's session.
Task<TokenPairModel> RefreshingApiClient::connect(std::string, std::string workspace_id) {
  return auth_call(&WorkspaceApiClient::connect, std::move(workspace_id));
}

}  // namespace app
