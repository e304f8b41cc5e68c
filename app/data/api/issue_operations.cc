// IssuesService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"

namespace app {

using IssuesAsync = quenlo::IssuesService::StubInterface::async_interface;

Task<quenlo::IssueLogContentResponse> GrpcApiClient::download_issue_log(std::string token,
                                                                        std::string issue_id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(issue_id));
  return call_rpc<IssuesAsync>("IssuesService.DownloadIssueLog", std::move(request),
                               CallOptionsSpec::auth_file(std::move(token)), stubs_->issues->async(),
                               &IssuesAsync::DownloadIssueLog);
}

}  // namespace app
