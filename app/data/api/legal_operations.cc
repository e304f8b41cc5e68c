// LegalService and ConsentService operations of GrpcApiClient, and the
// legal endpoints of the HTTPS side channel.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/legal_acceptance_proto.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/https/legal_http.h"
#include "app/data/mappers/legal_mappers.h"

namespace app {
namespace {

using LegalStub = quenlo::LegalService::Stub;
using ConsentStub = quenlo::ConsentService::Stub;

// The items keep their reply order, and a reply with no items gives an empty list. Reserving first
// means the loop never has to grow the vector.
std::vector<LegalDocument> documents_of(quenlo::ListLegalDocumentsResponse reply) {
  std::vector<LegalDocument> out;
  out.reserve(static_cast<std::size_t>(reply.items_size()));
  for (const auto& item : reply.items()) out.push_back(legal_document_from_proto(item));
  return out;
}

// Same shape as documents_of, but for ConsentService's reply. Order is kept, and no items gives an
// empty list.
std::vector<UserLegalConsent> consents_of(quenlo::ConsentsListResponse reply) {
  std::vector<UserLegalConsent> out;
  out.reserve(static_cast<std::size_t>(reply.items_size()));
  for (const auto& item : reply.items()) out.push_back(user_legal_consent_from_proto(item));
  return out;
}

// Both get_legal_status and accept_legal end here, because the two calls answer with the same
// reply message. A change to this mapping shows up in both.
LegalUserStatus status_of(quenlo::LegalStatusResponse reply) {
  return legal_status_from_proto(reply);
}

// Serves the document and signature downloads. Archive and source downloads reach it too, since
// they go through download_legal_document.
LegalFile file_of(quenlo::LegalFileResponse reply) {
  return legal_file_from_proto(reply);
}

// Turns the reply of the upload call into a document, for a saved source and for a fork alike.
LegalDocument document_of(quenlo::LegalDocumentItem reply) {
  return legal_document_from_proto(reply);
}

// The one upload call of the legal service carries administrator commands
// told apart by the fields filled: title, date and signature stay unset.
quenlo::UploadLegalDocumentRequest upload_command(std::string kind, std::string version, std::string filename,
                                                  std::string data) {
  quenlo::UploadLegalDocumentRequest request;
  request.set_kind(std::move(kind));
  // The meaning of this field depends on the command: save_legal_source leaves it empty, while
  // fork_legal_document puts the id of the document to fork here.
  request.set_version(std::move(version));
  request.set_filename(std::move(filename));
  request.set_data(std::move(data));
  return request;
}

// A template because granting and withdrawing use two unrelated generated message types that
// happen to have the same setters. Request cannot be deduced from the arguments, so the caller
// must name it.
template <typename Request>
Request cookie_consent_request(std::string consent_id, std::string page_url, std::string policy_version) {
  Request request;
  request.set_consent_id(std::move(consent_id));
  request.set_policy_version(std::move(policy_version));
  // The two categories are fixed and go out on a withdrawal as well as on a grant; the caller has
  // no way to pick one of them.
  request.add_categories("necessary");
  request.add_categories("analytics");
  request.set_page_url(std::move(page_url));
  return request;
}

}  // namespace

// Takes no token and uses CallOptionsSpec::none(), so it can be called before anyone has signed
// in.
Task<LegalCurrentSet> GrpcApiClient::get_current_legal_documents() {
  // The call name is a plain string next to the method pointer. The compiler checks the pointer
  // against the stub but not the string, so change the two together.
  return map_reply(call_rpc<LegalStub>("LegalService.GetCurrentDocuments",
                                       quenlo::GetCurrentDocumentsRequest{}, CallOptionsSpec::none(),
                                       stubs().legal.get(), &LegalStub::PrepareAsyncGetCurrentDocuments),
                   [](quenlo::LegalCurrentResponse reply) { return legal_current_set_from_proto(reply); });
}

// Goes through the HTTPS side channel instead of a gRPC stub, and like get_current_legal_documents
// it needs no token.
Task<std::vector<LegalDocument>> GrpcApiClient::list_upcoming_legal_documents() {
  return LegalHttp::list_upcoming(https_);
}

// The request is empty: the token in the call options is the only thing that tells whose status is
// wanted.
Task<LegalUserStatus> GrpcApiClient::get_legal_status(std::string token) {
  return map_reply(call_rpc<LegalStub>("LegalService.GetLegalStatus", quenlo::GetLegalStatusRequest{},
                                       CallOptionsSpec::auth(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncGetLegalStatus),
                   &status_of);
}

// Not a coroutine: the acceptance is converted while this method runs, before the Task is
// returned, so nothing refers to the parameter afterwards.
Task<LegalUserStatus> GrpcApiClient::accept_legal(std::string token, LegalAcceptance acceptance) {
  quenlo::AcceptLegalRequest request;
  *request.mutable_legal() = legal_acceptance_proto(acceptance);
  return map_reply(call_rpc<LegalStub>("LegalService.AcceptLegal", std::move(request),
                                       CallOptionsSpec::auth(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncAcceptLegal),
                   &status_of);
}

// The id is sent as given, with no check of its form. download_legal_archive and
// download_legal_source depend on that, since they pass an id with a suffix.
Task<LegalFile> GrpcApiClient::download_legal_document(std::string token, std::string id) {
  quenlo::DownloadLegalFileRequest request;
  request.set_id(std::move(id));
  // Calls that move file content take auth_file options, where the status, list and delete calls
  // take auth. Keep that choice when adding a download.
  return map_reply(call_rpc<LegalStub>("LegalService.DownloadLegalDocument", std::move(request),
                                       CallOptionsSpec::auth_file(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncDownloadLegalDocument),
                   &file_of);
}

// The signature has an RPC of its own, unlike the archive and the source, which are picked by an
// id suffix. The request type is the same as for the document.
Task<LegalFile> GrpcApiClient::download_legal_signature(std::string token, std::string id) {
  quenlo::DownloadLegalFileRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<LegalStub>("LegalService.DownloadLegalSignature", std::move(request),
                                       CallOptionsSpec::auth_file(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncDownloadLegalSignature),
                   &file_of);
}

// Unlike get_current_legal_documents this list needs a token. It has no paging or filter: the
// request goes out empty.
Task<std::vector<LegalDocument>> GrpcApiClient::list_legal_documents(std::string token) {
  return map_reply(call_rpc<LegalStub>("LegalService.ListLegalDocuments", quenlo::ListLegalDocumentsRequest{},
                                       CallOptionsSpec::auth(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncListLegalDocuments),
                   &documents_of);
}

// The source text travels in the data field, with version and filename empty. A filled filename
// would make the request look like another command, as "fork" does below.
Task<LegalDocument> GrpcApiClient::save_legal_source(std::string token, std::string kind,
                                                     std::string source) {
  // std::string holds the UTF-8 bytes of the text as they are.
  return map_reply(call_rpc<LegalStub>("LegalService.UploadLegalDocument",
                                       upload_command(std::move(kind), "", "", std::move(source)),
                                       CallOptionsSpec::auth_file(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncUploadLegalDocument),
                   &document_of);
}

// Forking reuses the upload call and sends no content. For document_id "d1" and kind "terms" the
// request holds kind "terms", version "d1", filename "fork" and empty data.
Task<LegalDocument> GrpcApiClient::fork_legal_document(std::string token, std::string document_id,
                                                       std::string kind) {
  // Uses the same auth_file options as save_legal_source although no file is sent, as both are the
  // same RPC.
  return map_reply(call_rpc<LegalStub>("LegalService.UploadLegalDocument",
                                       upload_command(std::move(kind), std::move(document_id), "fork", ""),
                                       CallOptionsSpec::auth_file(std::move(token)), stubs().legal.get(),
                                       &LegalStub::PrepareAsyncUploadLegalDocument),
                   &document_of);
}

// The archive is asked for through the id: "d1" becomes "d1:archive". Pass the bare id, because a
// suffix already there is kept and a second one added.
Task<LegalFile> GrpcApiClient::download_legal_archive(std::string token, std::string id) {
  return download_legal_document(std::move(token), std::move(id) + ":archive");
}

// Works like the archive download with another suffix, so "d1" becomes "d1:source".
Task<LegalFile> GrpcApiClient::download_legal_source(std::string token, std::string id) {
  return download_legal_document(std::move(token), std::move(id) + ":source");
}

// Callers learn only that the call finished: the reply's content is dropped.
Task<void> GrpcApiClient::delete_legal_document(std::string token, std::string id) {
  quenlo::DeleteLegalDocumentRequest request;
  request.set_id(std::move(id));
  return discard_reply(call_rpc<LegalStub>("LegalService.DeleteLegalDocument", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().legal.get(),
                                           &LegalStub::PrepareAsyncDeleteLegalDocument));
}

// Lives in ConsentService, so both the stub type and the stub object differ from the legal calls
// above. The token alone tells whose consents are listed.
Task<std::vector<UserLegalConsent>> GrpcApiClient::list_my_legal_consents(std::string token) {
  return map_reply(call_rpc<ConsentStub>("ConsentService.ListUserConsents", quenlo::ListUserConsentsRequest{},
                                         CallOptionsSpec::auth(std::move(token)), stubs().consent.get(),
                                         &ConsentStub::PrepareAsyncListUserConsents),
                   &consents_of);
}

Task<void> GrpcApiClient::record_cookie_consent(std::string token, std::string consent_id, bool granted,
                                                std::string page_url, std::string policy_version) {
  // Grant and withdrawal differ in request type, call name and stub method, so the flag has to
  // choose between two whole calls. Only one branch runs, which is why both may move from the same
  // strings.
  if (granted) {
    return discard_reply(
        call_rpc<ConsentStub>("ConsentService.GrantCookieConsent",
                              cookie_consent_request<quenlo::GrantCookieConsentRequest>(
                                  std::move(consent_id), std::move(page_url), std::move(policy_version)),
                              CallOptionsSpec::auth(std::move(token)), stubs().consent.get(),
                              &ConsentStub::PrepareAsyncGrantCookieConsent));
  }
  // Reached only when granted is false. The request carries the same fields as a grant, so the RPC
  // itself is what marks it as a withdrawal.
  return discard_reply(
      call_rpc<ConsentStub>("ConsentService.WithdrawCookieConsent",
                            cookie_consent_request<quenlo::WithdrawCookieConsentRequest>(
                                std::move(consent_id), std::move(page_url), std::move(policy_version)),
                            CallOptionsSpec::auth(std::move(token)), stubs().consent.get(),
                            &ConsentStub::PrepareAsyncWithdrawCookieConsent));
}

// The anonymous consent operations from here on use the HTTPS side channel, not the ConsentService
// stub, but they still pass the caller's token.
Task<std::vector<AnonymousCookieConsent>> GrpcApiClient::list_anonymous_cookie_consents(std::string token) {
  return CookieConsentHttp::list(https_, std::move(token));
}

// Narrows the list above to one consent_id, and answers with the same element type.
Task<std::vector<AnonymousCookieConsent>> GrpcApiClient::anonymous_cookie_consent_history(
    std::string token, std::string consent_id) {
  return CookieConsentHttp::history(https_, std::move(token), std::move(consent_id));
}

// Needs only the consent id, unlike record_cookie_consent, which also sends the page address and
// policy version.
Task<void> GrpcApiClient::withdraw_anonymous_cookie_consent(std::string token, std::string consent_id) {
  return CookieConsentHttp::withdraw(https_, std::move(token), std::move(consent_id));
}

// The consent's state is not looked at here; the id goes straight to the side channel.
Task<void> GrpcApiClient::delete_withdrawn_anonymous_cookie_consent(std::string token,
                                                                    std::string consent_id) {
  return CookieConsentHttp::remove_withdrawn(https_, std::move(token), std::move(consent_id));
}

}  // namespace app
