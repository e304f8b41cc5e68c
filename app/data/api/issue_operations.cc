// IssuesService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {

using IssuesStub = quenlo::IssuesService::Stub;

namespace {

// An attachment is sent as its name and bytes, in the given order; its
// content type is not sent.
void add_files(google::protobuf::RepeatedPtrField<quenlo::IssueFileUpload>* to,
               std::vector<IssueAttachment> files) {
  for (auto& file : files) {
    auto* upload = to->Add();
    upload->set_filename(std::move(file.filename));
    upload->set_data(std::string(file.data.begin(), file.data.end()));
  }
}

// Calls carrying attachments get the file-transfer deadline.
CallOptionsSpec options_by_files(std::string token, const std::vector<IssueAttachment>& files) {
  return files.empty() ? CallOptionsSpec::auth(std::move(token))
                       : CallOptionsSpec::auth_file(std::move(token));
}

template <typename Request>
void add_ids(Request& request, std::vector<std::string> ids) {
  for (auto& id : ids) request.add_ids(std::move(id));
}

// The batch replies: the count and every error, then the check that turns a
// batch refused for an expired sign-in into an authentication failure.
ResolveIssuesBatchResult resolved_result(quenlo::ResolveIssuesBatchResponse r) {
  ResolveIssuesBatchResult result{r.resolved(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.resolved, result.errors);
  return result;
}

CreateIssueCommentsBatchResult commented_result(quenlo::CreateIssueCommentsBatchResponse r) {
  CreateIssueCommentsBatchResult result{r.commented(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.commented, result.errors);
  return result;
}

template <typename Reply>
DeleteIssuesBatchResult deleted_result(Reply r) {
  DeleteIssuesBatchResult result{r.deleted(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.deleted, result.errors);
  return result;
}

}  // namespace

Task<IssueModel> GrpcApiClient::create_issue(std::string token, std::optional<std::string> workspace_id,
                                             std::string summary, std::string description,
                                             std::string filename, std::vector<std::uint8_t> data,
                                             std::vector<IssueAttachment> files) {
  quenlo::CreateIssueRequest request;
  request.set_workspace_id(workspace_id.value_or(""));
  request.set_summary(std::move(summary));
  request.set_description(std::move(description));
  request.set_filename(std::move(filename));
  request.set_data(std::string(data.begin(), data.end()));
  add_files(request.mutable_files(), std::move(files));
  return map_reply(call_rpc<IssuesStub>("IssuesService.CreateIssue", std::move(request),
                                        CallOptionsSpec::auth_file(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncCreateIssue),
                   &IssueModel::from_reply);
}

Task<IssuesListDto> GrpcApiClient::list_my_issues(std::string token, std::int32_t page, std::int32_t limit,
                                                  std::optional<std::string> status) {
  quenlo::ListMyIssuesRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_status(status.value_or(""));
  return map_reply(call_rpc<IssuesStub>("IssuesService.ListMyIssues", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncListMyIssues),
                   &IssuesListDto::from_proto);
}

Task<IssuesListDto> GrpcApiClient::list_issues(std::string token, std::int32_t page, std::int32_t limit,
                                               std::optional<std::string> status) {
  quenlo::ListIssuesRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_status(status.value_or(""));
  return map_reply(call_rpc<IssuesStub>("IssuesService.ListIssues", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncListIssues),
                   &IssuesListDto::from_proto);
}

Task<IssueModel> GrpcApiClient::get_issue(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<IssuesStub>("IssuesService.GetIssue", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncGetIssue),
                   &IssueModel::from_reply);
}

Task<IssueLogFileDto> GrpcApiClient::download_issue_log(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<IssuesStub>("IssuesService.DownloadIssueLog", std::move(request),
                                        CallOptionsSpec::auth_file(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDownloadIssueLog),
                   &IssueLogFileDto::from_log_reply);
}

Task<IssueLogFileDto> GrpcApiClient::download_issue_file(std::string token, std::string issue_id,
                                                         std::string file_id) {
  quenlo::DownloadIssueFileRequest request;
  request.set_issue_id(std::move(issue_id));
  request.set_file_id(std::move(file_id));
  return map_reply(call_rpc<IssuesStub>("IssuesService.DownloadIssueFile", std::move(request),
                                        CallOptionsSpec::auth_file(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDownloadIssueFile),
                   &IssueLogFileDto::from_file_reply);
}

Task<IssueModel> GrpcApiClient::create_issue_comment(std::string token, std::string id, std::string body,
                                                     std::vector<IssueAttachment> files) {
  CallOptionsSpec options = options_by_files(std::move(token), files);
  quenlo::CreateIssueCommentRequest request;
  request.set_id(std::move(id));
  request.set_body(std::move(body));
  add_files(request.mutable_files(), std::move(files));
  return map_reply(
      call_rpc<IssuesStub>("IssuesService.CreateIssueComment", std::move(request), std::move(options),
                           stubs().issues.get(), &IssuesStub::PrepareAsyncCreateIssueComment),
      &IssueModel::from_reply);
}

Task<IssueCommentPollDto> GrpcApiClient::poll_issue_comments(std::string token, std::string id,
                                                             std::string after) {
  quenlo::PollIssueCommentsRequest request;
  request.set_id(std::move(id));
  request.set_after(std::move(after));
  return map_reply(call_rpc<IssuesStub>("IssuesService.PollIssueComments", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncPollIssueComments),
                   &IssueCommentPollDto::from_proto);
}

Task<void> GrpcApiClient::resolve_issue(std::string token, std::string id, std::optional<std::string> note,
                                        std::vector<IssueAttachment> files) {
  CallOptionsSpec options = options_by_files(std::move(token), files);
  quenlo::ResolveIssueRequest request;
  request.set_id(std::move(id));
  request.set_note(note.value_or(""));
  add_files(request.mutable_files(), std::move(files));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.ResolveIssue", std::move(request),
                                            std::move(options), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncResolveIssue));
}

Task<ResolveIssuesBatchResult> GrpcApiClient::resolve_issues_batch(std::string token,
                                                                   std::vector<std::string> ids,
                                                                   std::optional<std::string> note,
                                                                   std::vector<IssueAttachment> files) {
  CallOptionsSpec options = options_by_files(std::move(token), files);
  quenlo::ResolveIssuesBatchRequest request;
  add_ids(request, std::move(ids));
  request.set_note(note.value_or(""));
  add_files(request.mutable_files(), std::move(files));
  return map_reply(
      call_rpc<IssuesStub>("IssuesService.ResolveIssuesBatch", std::move(request), std::move(options),
                           stubs().issues.get(), &IssuesStub::PrepareAsyncResolveIssuesBatch),
      &resolved_result);
}

Task<CreateIssueCommentsBatchResult> GrpcApiClient::create_issue_comments_batch(
    std::string token, std::vector<std::string> ids, std::string body, std::vector<IssueAttachment> files) {
  CallOptionsSpec options = options_by_files(std::move(token), files);
  quenlo::CreateIssueCommentsBatchRequest request;
  add_ids(request, std::move(ids));
  request.set_body(std::move(body));
  add_files(request.mutable_files(), std::move(files));
  return map_reply(
      call_rpc<IssuesStub>("IssuesService.CreateIssueCommentsBatch", std::move(request), std::move(options),
                           stubs().issues.get(), &IssuesStub::PrepareAsyncCreateIssueCommentsBatch),
      &commented_result);
}

Task<void> GrpcApiClient::withdraw_issue(std::string token, std::string id,
                                         std::optional<std::string> reason) {
  quenlo::WithdrawIssueRequest request;
  request.set_id(std::move(id));
  request.set_reason(reason.value_or(""));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.WithdrawIssue", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncWithdrawIssue));
}

Task<void> GrpcApiClient::delete_issue(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssue", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssue));
}

Task<DeleteIssuesBatchResult> GrpcApiClient::delete_issues_batch(std::string token,
                                                                 std::vector<std::string> ids) {
  quenlo::DeleteIssuesBatchRequest request;
  add_ids(request, std::move(ids));
  return map_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssuesBatch", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDeleteIssuesBatch),
                   &deleted_result<quenlo::DeleteIssuesBatchResponse>);
}

Task<void> GrpcApiClient::delete_issue_resolution(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueResolution", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssueResolution));
}

Task<DeleteIssuesBatchResult> GrpcApiClient::delete_issue_resolutions_batch(std::string token,
                                                                            std::vector<std::string> ids) {
  quenlo::DeleteIssueResolutionsBatchRequest request;
  add_ids(request, std::move(ids));
  return map_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueResolutionsBatch", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDeleteIssueResolutionsBatch),
                   &deleted_result<quenlo::DeleteIssueResolutionsBatchResponse>);
}

Task<void> GrpcApiClient::delete_issue_comment(std::string token, std::string id, std::string comment_id) {
  quenlo::DeleteIssueCommentRequest request;
  request.set_id(std::move(id));
  request.set_comment_id(std::move(comment_id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueComment", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssueComment));
}

}  // namespace app
