// WorkspaceService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {

using WorkspaceAsync = quenlo::WorkspaceService::StubInterface::async_interface;

Task<TokenPairModel> GrpcApiClient::connect(std::string token, std::string workspace_id) {
  quenlo::ConnectWorkspaceRequest request;
  request.set_workspace_id(std::move(workspace_id));
  return map_reply(call_rpc<WorkspaceAsync>("WorkspaceService.Connect", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)),
                                            stubs_->workspace->async(), &WorkspaceAsync::Connect),
                   &TokenPairModel::from_proto);
}

}  // namespace app
