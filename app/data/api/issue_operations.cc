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
               const std::vector<IssueAttachment>& files) {
  // Add() appends an empty upload that the request owns, so `upload` must not be deleted or kept
  // past the request. An empty list adds nothing.
  for (const auto& file : files) {
    auto* upload = to->Add();
    upload->set_filename(file.filename);
    // Given as pointer and length, so zero bytes inside a file do not cut it short. The bytes are
    // copied into the request, which then no longer depends on `files`.
    upload->set_data(file.data.begin(), file.data.size());
  }
}

// Calls carrying attachments get the file-transfer deadline.
CallOptionsSpec options_by_files(std::string token, const std::vector<IssueAttachment>& files) {
  // Must be asked before `files` is moved into a build function: a moved-from vector would look
  // empty and a call with attachments would get the ordinary deadline.
  return files.empty() ? CallOptionsSpec::auth(std::move(token))
                       : CallOptionsSpec::auth_file(std::move(token));
}

// Fits whichever request message has a repeated `ids` field. The ids go out in the given order,
// with duplicates kept and an empty list left for the server to judge.
template <typename Request>
void add_ids(Request& request, const std::vector<std::string>& ids) {
  for (const auto& id : ids) request.add_ids(id);
}

// The batch replies: the count and every error, then the check that turns a
// batch refused for an expired sign-in into an authentication failure.
ResolveIssuesBatchResult resolved_result(quenlo::ResolveIssuesBatchResponse r) {
  // A reply with an OK status can still carry errors, so a batch may succeed in part: 3 ids may
  // come back as a count of 2 with 1 error. The caller has to look at `errors` even when nothing
  // was thrown.
  ResolveIssuesBatchResult result{r.resolved(), {r.errors().begin(), r.errors().end()}};
  // Checked on the finished result, before it is returned: a throw here makes the whole operation
  // fail and the count is not handed on.
  throw_if_batch_auth_failure(result.resolved, result.errors);
  return result;
}

// The same steps as resolved_result, with the count read from `commented`. The two replies are
// separate message types with differently named counts, so one template cannot serve both.
CreateIssueCommentsBatchResult commented_result(quenlo::CreateIssueCommentsBatchResponse r) {
  CreateIssueCommentsBatchResult result{r.commented(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.commented, result.errors);
  return result;
}

// A template because the two batch deletions answer with different message types that both offer
// `deleted` and `errors`.
template <typename Reply>
DeleteIssuesBatchResult deleted_result(Reply r) {
  DeleteIssuesBatchResult result{r.deleted(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.deleted, result.errors);
  return result;
}

}  // namespace

// Like the other operations here this is a plain function, not a coroutine: it returns the task
// and its parameters are gone by then. The build function therefore owns everything it needs by
// value, since it runs later on a worker.
Task<IssueModel> GrpcApiClient::create_issue(std::string token, std::optional<std::string> workspace_id,
                                             std::string summary, std::string description,
                                             std::string filename, SharedBytes data,
                                             std::vector<IssueAttachment> files) {
  // Made on a worker, like every request below that carries files.
  std::function<quenlo::CreateIssueRequest()> build =
      [workspace_id = std::move(workspace_id), summary = std::move(summary),
       description = std::move(description), filename = std::move(filename), data = std::move(data),
       files = std::move(files)] {
        // The captures are const inside the lambda, so the setters copy from them and cannot move.
        quenlo::CreateIssueRequest request;
        // No workspace and an empty workspace id produce the same request.
        request.set_workspace_id(workspace_id.value_or(""));
        request.set_summary(summary);
        request.set_description(description);
        request.set_filename(filename);
        // The main file has its own pair of fields, apart from the list that add_files fills. With
        // one main file and 2 attachments the request carries 3 files, of which `files` holds 2.
        request.set_data(data.begin(), data.size());
        add_files(request.mutable_files(), files);
        return request;
      };
  // The file-transfer deadline applies even when `files` is empty, because `data` is part of the
  // request in any case. The name is more than a log label here: rpc_method_path makes the path
  // from it. In "/quenlo.IssuesService.CreateIssue" the last dot, at index 21, lies beyond the
  // package's dot at 7 and becomes a slash, giving "/quenlo.IssuesService/CreateIssue". A misspelt
  // name would compile and fail only when called.
  return map_reply(call_rpc_off_loop<quenlo::IssueResponse>("IssuesService.CreateIssue", std::move(build),
                                                            CallOptionsSpec::auth_file(std::move(token))),
                   &IssueModel::from_reply);
}

// Page and limit are sent as given, with no range check on this side. A missing status goes out as
// an empty string, just as an empty one does.
Task<IssuesListDto> GrpcApiClient::list_my_issues(std::string token, std::int32_t page, std::int32_t limit,
                                                  std::optional<std::string> status) {
  quenlo::ListMyIssuesRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_status(status.value_or(""));
  // In call_rpc the method pointer decides what is called, while the name serves the log and the
  // error. The two must be changed together, or a failure would be reported under another
  // operation's name. The stub is passed as a raw pointer and used when the call starts, so it has
  // to live at least that long.
  return map_reply(call_rpc<IssuesStub>("IssuesService.ListMyIssues", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncListMyIssues),
                   &IssuesListDto::from_proto);
}

// Takes the same filters as list_my_issues and maps to the same DTO, but has its own request type
// and RPC. A filter added to one is not added to the other.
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

// The id is the only field set, and the reply goes through the same mapper as a created issue.
Task<IssueModel> GrpcApiClient::get_issue(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<IssuesStub>("IssuesService.GetIssue", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncGetIssue),
                   &IssueModel::from_reply);
}

// The reverse of create_issue: the request is tiny, so it starts through call_rpc, and it is the
// reply that is large. Hence the file-transfer deadline and the off-loop mapping. The channel
// accepts replies up to 32 << 20 = 33,554,432 bytes; a larger one fails the call.
Task<IssueLogFileDto> GrpcApiClient::download_issue_log(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return map_reply_off_loop(
      call_rpc<IssuesStub>("IssuesService.DownloadIssueLog", std::move(request),
                           CallOptionsSpec::auth_file(std::move(token)), stubs().issues.get(),
                           &IssuesStub::PrepareAsyncDownloadIssueLog),
      &IssueLogFileDto::from_log_reply);
}

// A file is addressed by its issue and its own id together. It shares the DTO with the issue log
// but needs a different mapper, as the reply message differs.
Task<IssueLogFileDto> GrpcApiClient::download_issue_file(std::string token, std::string issue_id,
                                                         std::string file_id) {
  quenlo::DownloadIssueFileRequest request;
  request.set_issue_id(std::move(issue_id));
  request.set_file_id(std::move(file_id));
  return map_reply_off_loop(
      call_rpc<IssuesStub>("IssuesService.DownloadIssueFile", std::move(request),
                           CallOptionsSpec::auth_file(std::move(token)), stubs().issues.get(),
                           &IssuesStub::PrepareAsyncDownloadIssueFile),
      &IssueLogFileDto::from_file_reply);
}

Task<IssueModel> GrpcApiClient::create_issue_comment(std::string token, std::string id, std::string body,
                                                     std::vector<IssueAttachment> files) {
  // Comes before the lambda below, which moves `files` away.
  CallOptionsSpec options = options_by_files(std::move(token), files);
  std::function<quenlo::CreateIssueCommentRequest()> build = [id = std::move(id), body = std::move(body),
                                                              files = std::move(files)] {
    quenlo::CreateIssueCommentRequest request;
    request.set_id(id);
    request.set_body(body);
    add_files(request.mutable_files(), files);
    return request;
  };
  // Goes off the loop even without attachments; only the deadline depends on them. The reply is
  // the issue, not just the new comment.
  return map_reply(call_rpc_off_loop<quenlo::IssueResponse>("IssuesService.CreateIssueComment",
                                                            std::move(build), std::move(options)),
                   &IssueModel::from_reply);
}

// Makes one request and returns: repeating the poll is up to the caller. `after` is passed on
// unread, so its format is a matter between the caller and the server.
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

// Completes without a value. The reply's message is dropped, and a failed call shows only as an
// exception from the task.
Task<void> GrpcApiClient::resolve_issue(std::string token, std::string id, std::optional<std::string> note,
                                        std::vector<IssueAttachment> files) {
  // Chosen while `files` still holds the attachments, as the build function takes them next.
  CallOptionsSpec options = options_by_files(std::move(token), files);
  std::function<quenlo::ResolveIssueRequest()> build = [id = std::move(id), note = std::move(note),
                                                        files = std::move(files)] {
    quenlo::ResolveIssueRequest request;
    request.set_id(id);
    // A missing note and an empty note give the same request.
    request.set_note(note.value_or(""));
    add_files(request.mutable_files(), files);
    return request;
  };
  return discard_reply(call_rpc_off_loop<quenlo::MessageResponse>("IssuesService.ResolveIssue",
                                                                  std::move(build), std::move(options)));
}

// One RPC covers the whole batch, and the note and attachments are sent once for all of it: 3 ids
// with 2 files make a request of 3 ids and 2 uploads, not 6.
Task<ResolveIssuesBatchResult> GrpcApiClient::resolve_issues_batch(std::string token,
                                                                   std::vector<std::string> ids,
                                                                   std::optional<std::string> note,
                                                                   std::vector<IssueAttachment> files) {
  // Reads `files` before the capture below empties it.
  CallOptionsSpec options = options_by_files(std::move(token), files);
  std::function<quenlo::ResolveIssuesBatchRequest()> build = [ids = std::move(ids), note = std::move(note),
                                                              files = std::move(files)] {
    quenlo::ResolveIssuesBatchRequest request;
    add_ids(request, ids);
    request.set_note(note.value_or(""));
    add_files(request.mutable_files(), files);
    return request;
  };
  // The template argument names the reply; the request type follows from `build`. The mapper can
  // throw, so this task may fail although the RPC itself returned OK.
  return map_reply(call_rpc_off_loop<quenlo::ResolveIssuesBatchResponse>(
                       "IssuesService.ResolveIssuesBatch", std::move(build), std::move(options)),
                   &resolved_result);
}

// The batch form of create_issue_comment: one body and one set of attachments for all the ids. It
// returns a count and errors instead of the issue.
Task<CreateIssueCommentsBatchResult> GrpcApiClient::create_issue_comments_batch(
    std::string token, std::vector<std::string> ids, std::string body, std::vector<IssueAttachment> files) {
  // Has to stay ahead of the move of `files` into the lambda.
  CallOptionsSpec options = options_by_files(std::move(token), files);
  std::function<quenlo::CreateIssueCommentsBatchRequest()> build =
      [ids = std::move(ids), body = std::move(body), files = std::move(files)] {
        quenlo::CreateIssueCommentsBatchRequest request;
        add_ids(request, ids);
        request.set_body(body);
        add_files(request.mutable_files(), files);
        return request;
      };
  return map_reply(call_rpc_off_loop<quenlo::CreateIssueCommentsBatchResponse>(
                       "IssuesService.CreateIssueCommentsBatch", std::move(build), std::move(options)),
                   &commented_result);
}

// The reason is optional, and leaving it out is the same as sending an empty one. Nothing here
// carries files, so the ordinary deadline and call_rpc do.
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
  // The RPC takes the same message as get_issue, so only the method pointer and the name make this
  // a deletion. Take care when copying either function.
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssue", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssue));
}

// The ids go in one request, and the result can report errors beside the count of those deleted.
Task<DeleteIssuesBatchResult> GrpcApiClient::delete_issues_batch(std::string token,
                                                                 std::vector<std::string> ids) {
  quenlo::DeleteIssuesBatchRequest request;
  add_ids(request, std::move(ids));
  // The mapper is a template, so its reply type is spelled out to take its address; it must match
  // the reply of the method named above it.
  return map_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssuesBatch", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDeleteIssuesBatch),
                   &deleted_result<quenlo::DeleteIssuesBatchResponse>);
}

// Again the id-only message of get_issue, told apart from delete_issue by the method pointer
// alone.
Task<void> GrpcApiClient::delete_issue_resolution(std::string token, std::string id) {
  quenlo::GetIssueRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueResolution", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssueResolution));
}

// Differs from delete_issues_batch in request, reply and method but gives the same result type, so
// the caller must remember which deletion the count belongs to.
Task<DeleteIssuesBatchResult> GrpcApiClient::delete_issue_resolutions_batch(std::string token,
                                                                            std::vector<std::string> ids) {
  quenlo::DeleteIssueResolutionsBatchRequest request;
  add_ids(request, std::move(ids));
  return map_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueResolutionsBatch", std::move(request),
                                        CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                        &IssuesStub::PrepareAsyncDeleteIssueResolutionsBatch),
                   &deleted_result<quenlo::DeleteIssueResolutionsBatchResponse>);
}

// Needs the issue's id as well as the comment's. Both are strings, so swapped arguments would
// compile unnoticed.
Task<void> GrpcApiClient::delete_issue_comment(std::string token, std::string id, std::string comment_id) {
  quenlo::DeleteIssueCommentRequest request;
  request.set_id(std::move(id));
  request.set_comment_id(std::move(comment_id));
  return discard_reply(call_rpc<IssuesStub>("IssuesService.DeleteIssueComment", std::move(request),
                                            CallOptionsSpec::auth(std::move(token)), stubs().issues.get(),
                                            &IssuesStub::PrepareAsyncDeleteIssueComment));
}

}  // namespace app
