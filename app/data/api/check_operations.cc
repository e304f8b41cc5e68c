// CheckService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {

using CheckAsync = quenlo::CheckService::StubInterface::async_interface;

Task<HealthResponseModel> GrpcApiClient::health() {
  return map_reply(call_rpc<CheckAsync>("CheckService.Health", quenlo::HealthRequest{},
                                        CallOptionsSpec::none(), stubs().check->async(), &CheckAsync::Health),
                   &HealthResponseModel::from_proto);
}

}  // namespace app
