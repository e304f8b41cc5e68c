/*
 * Builds the log form of gRPC requests and replies by trying the message against a list of known
 * types. A match returns a hand-written view in which passwords become a fixed mask and file bytes
 * become a size; a message that matches nothing is turned to JSON by proto_to_log_json. The test
 * on the call name is separate: the payload functions never consult it, so the code that logs a
 * call has to ask it first. Nothing here keeps state between calls.
 */
#include "app/data/api/loggable_views.h"

#include "app/data/api/proto_json.h"
#include "quenlo/auth.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/user.pb.h"

namespace app {
namespace {

// Only the length is handed on, so the content itself cannot reach the log through this helper.
LogValue size_of(const std::string& bytes) {
  return LogRedaction::binary_summary(bytes.size());
}

// One entry per file in upload order; a request without files logs an empty array, not a missing
// key.
LogValue file_items(const google::protobuf::RepeatedPtrField<quenlo::IssueFileUpload>& files) {
  LogValue list = LogValue::array();
  for (const auto& f : files) list.push_back({{"filename", f.filename()}, {"data", size_of(f.data())}});
  return list;
}

LogValue id_list(const google::protobuf::RepeatedPtrField<std::string>& ids) {
  LogValue list = LogValue::array();
  for (const auto& id : ids) list.push_back(id);
  return list;
}

// Gives null for any other message type. The descriptor comparison rejects mismatches cheaply, and
// the cast still guards against a message that has T's descriptor but is not the generated class
// T.
template <typename T>
const T* as(const google::protobuf::Message& m) {
  return m.GetDescriptor() == T::descriptor() ? dynamic_cast<const T*>(&m) : nullptr;
}

}  // namespace

// Matches the word anywhere in the name, case included, so a service prefix before
// "SearchUserAudit" makes no difference.
bool redact_sensitive_rpc(std::string_view call_name) {
  for (std::string_view word : {"SearchUserAudit", "SearchDeletionJournal", "ConfirmSelfDeletion"}) {
    if (call_name.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// Each branch tests a different message type, so their order does not affect the result. Fields
// not named in a branch are left out of the log, so a field added to one of these messages must be
// added here to appear.
LogValue request_log_payload(const google::protobuf::Message& request) {
  const std::string mask(LogRedaction::kSecretMask);
  if (const auto* r = as<quenlo::UploadAvatarRequest>(request)) {
    return {{"filename", r->filename()}, {"data", size_of(r->data())}};
  }
  // No field is read, so the view is the same whatever was typed, even for an empty password.
  if (as<quenlo::ChangePasswordRequest>(request)) {
    return {{"oldPassword", mask}, {"newPassword", mask}, {"confirmPassword", mask}};
  }
  if (const auto* r = as<quenlo::UploadUserAvatarRequest>(request)) {
    return {{"id", r->id()}, {"filename", r->filename()}, {"data", size_of(r->data())}};
  }
  // The id stays readable, so the log still shows which account the change was for.
  if (const auto* r = as<quenlo::ChangePasswordAdminRequest>(request)) {
    return {{"id", r->id()}, {"newPassword", mask}};
  }
  if (const auto* r = as<quenlo::PollIssueCommentsRequest>(request)) {
    return {{"id", r->id()}, {"after", r->after()}};
  }
  if (const auto* r = as<quenlo::CreateIssueCommentsBatchRequest>(request)) {
    return {{"ids", id_list(r->ids())}, {"body", r->body()}, {"files", file_items(r->files())}};
  }
  if (const auto* r = as<quenlo::CreateIssueCommentRequest>(request)) {
    return {{"id", r->id()}, {"body", r->body()}, {"files", file_items(r->files())}};
  }
  if (const auto* r = as<quenlo::ResolveIssuesBatchRequest>(request)) {
    return {{"ids", id_list(r->ids())}, {"note", r->note()}, {"files", file_items(r->files())}};
  }
  if (const auto* r = as<quenlo::ResolveIssueRequest>(request)) {
    return {{"id", r->id()}, {"note", r->note()}, {"files", file_items(r->files())}};
  }
  if (const auto* r = as<quenlo::CreateIssueRequest>(request)) {
    // A new issue can hold one file in its own fields and more in the list; both are reduced to
    // sizes.
    return {{"workspaceId", r->workspace_id()}, {"summary", r->summary()},
            {"description", r->description()},  {"filename", r->filename()},
            {"data", size_of(r->data())},       {"files", file_items(r->files())}};
  }
  if (const auto* r = as<quenlo::UploadDocumentRequest>(request)) {
    return {{"filename", r->filename()},
            {"entityType", r->entity_type()},
            {"entityId", r->entity_id()},
            {"note", r->note()},
            {"data", size_of(r->data())}};
  }
  // The legal acceptance of sign-in and registration is left out.
  if (const auto* r = as<quenlo::RegisterRequest>(request)) {
    return {{"email", r->email()}, {"name", r->name()}, {"password", mask}, {"language", r->language()}};
  }
  if (const auto* r = as<quenlo::LoginRequest>(request)) {
    return {{"email", r->email()}, {"password", mask}};
  }
  // A new request type lands here until it gets a branch of its own.
  return proto_to_log_json(request);
}

LogValue reply_log_payload(const google::protobuf::Message& reply) {
  if (const auto* r = as<quenlo::AclInfoResponse>(reply)) {
    LogValue roles = LogValue::array();
    // The role bit as a number.
    for (const auto& role : r->roles()) roles.push_back({{"name", role.name()}, {"bit", role.bit()}});
    return {{"roles", std::move(roles)}};
  }
  if (const auto* r = as<quenlo::IssueLogContentResponse>(reply)) {
    return {{"filename", r->filename()}, {"contentType", r->content_type()}, {"data", size_of(r->data())}};
  }
  // Same view as the log reply above, but a separate message type, so it needs its own test.
  if (const auto* r = as<quenlo::IssueFileContentResponse>(reply)) {
    return {{"filename", r->filename()}, {"contentType", r->content_type()}, {"data", size_of(r->data())}};
  }
  return proto_to_log_json(reply);
}

}  // namespace app
