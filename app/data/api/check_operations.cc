// CheckService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {

using CheckStub = quenlo::CheckService::Stub;

Task<HealthResponseModel> GrpcApiClient::health() {
  // none() resolves to 20 s without a token check, so a signed-out client can ask too; from_proto
  // is handed over to build the model.
  return map_reply(
      call_rpc<CheckStub>("CheckService.Health", quenlo::HealthRequest{}, CallOptionsSpec::none(),
                          stubs().check.get(), &CheckStub::PrepareAsyncHealth),
      &HealthResponseModel::from_proto);
}

}  // namespace app
