// CheckService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"

namespace app {

Task<quenlo::HealthResponse> GrpcApiClient::health() {
  return call_rpc<quenlo::CheckService::StubInterface::async_interface>(
      "CheckService.Health", quenlo::HealthRequest{}, CallOptionsSpec::none(), stubs_->check->async(),
      &quenlo::CheckService::StubInterface::async_interface::Health);
}

}  // namespace app
