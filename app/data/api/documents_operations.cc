// DocumentsService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using DocumentsStub = quenlo::DocumentsService::Stub;

// Converts a list reply in the server's order; a reply without documents gives an empty vector.
// map_reply() runs it on the finished reply.
std::vector<DocumentModel> documents_of(quenlo::ListDocumentsResponse reply) {
  std::vector<DocumentModel> out;
  out.reserve(static_cast<std::size_t>(reply.documents_size()));
  for (const auto& document : reply.documents()) out.push_back(DocumentModel::from_proto(document));
  return out;
}

// The reply is taken by value so that its text can be moved out instead of copied.
std::string message_of(quenlo::MessageResponse reply) {
  return std::move(*reply.mutable_message());
}

}  // namespace

// The type of build is spelled out because call_rpc_off_loop() deduces the request type from
// std::function<Request()>, which it could not do from a bare lambda. The closure owns the upload,
// so the file's bytes stay alive until the worker has copied them.
Task<DocumentModel> GrpcApiClient::upload_document(std::string token, DocumentUpload upload) {
  // Made on a worker: the file's bytes are copied into the request there.
  std::function<quenlo::UploadDocumentRequest()> build = [upload = std::move(upload)] {
    quenlo::UploadDocumentRequest request;
    request.set_filename(upload.filename);
    request.set_data(upload.data.begin(), upload.data.size());
    // An absent entity type or id is sent as "", while an absent note is left unset in the
    // request.
    request.set_entity_type(upload.entity_type.value_or(""));
    request.set_entity_id(upload.entity_id.value_or(""));
    if (upload.note) request.set_note(*upload.note);
    return request;
  };
  // No stub is passed here: the method is looked up by this name, so the text must match the
  // service method exactly.
  return map_reply(call_rpc_off_loop<quenlo::DocumentResponse>("DocumentsService.Upload", std::move(build),
                                                               CallOptionsSpec::auth_file(std::move(token))),
                   &DocumentModel::from_proto_response);
}

Task<DocumentModel> GrpcApiClient::get_document(std::string token, std::string id) {
  quenlo::GetDocumentRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<DocumentsStub>("DocumentsService.Get", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().documents.get(),
                                           &DocumentsStub::PrepareAsyncGet),
                   &DocumentModel::from_proto_response);
}

// Both entity arguments are strings and the id comes before the type, so a swapped call compiles
// and asks for the wrong entity.
Task<std::vector<DocumentModel>> GrpcApiClient::list_documents_by_entity(std::string token,
                                                                         std::string entity_id,
                                                                         std::string entity_type) {
  quenlo::ListDocumentsByEntityRequest request;
  request.set_entity_type(std::move(entity_type));
  request.set_entity_id(std::move(entity_id));
  return map_reply(call_rpc<DocumentsStub>("DocumentsService.ListByEntity", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().documents.get(),
                                           &DocumentsStub::PrepareAsyncListByEntity),
                   &documents_of);
}

// The request is only an id and is built in place, but the reply carries the file, so its
// conversion is kept off the main loop and the call uses the file options.
Task<DocumentContentDto> GrpcApiClient::download_document(std::string token, std::string id) {
  quenlo::GetDocumentRequest request;
  request.set_id(std::move(id));
  return map_reply_off_loop(
      call_rpc<DocumentsStub>("DocumentsService.Download", std::move(request),
                              CallOptionsSpec::auth_file(std::move(token)), stubs().documents.get(),
                              &DocumentsStub::PrepareAsyncDownload),
      &DocumentContentDto::from_proto);
}

// Three strings follow the token: entity id, entity type, then document id. The setters are named,
// so the order matters only to callers. The reply holds nothing for the caller; completion without
// an exception is the success.
Task<void> GrpcApiClient::unlink_document(std::string token, std::string entity_id, std::string entity_type,
                                          std::string id) {
  quenlo::DocumentLinkRequest request;
  request.set_id(std::move(id));
  request.set_entity_type(std::move(entity_type));
  request.set_entity_id(std::move(entity_id));
  return discard_reply(call_rpc<DocumentsStub>("DocumentsService.Unlink", std::move(request),
                                               CallOptionsSpec::auth(std::move(token)),
                                               stubs().documents.get(), &DocumentsStub::PrepareAsyncUnlink));
}

// Answers the server's message text, not a document.
Task<std::string> GrpcApiClient::delete_document(std::string token, std::string id) {
  quenlo::DeleteDocumentRequest request;
  request.set_id(std::move(id));
  return map_reply(call_rpc<DocumentsStub>("DocumentsService.Delete", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().documents.get(),
                                           &DocumentsStub::PrepareAsyncDelete),
                   &message_of);
}

// The new name comes before the id, unlike most calls here that change something by id. The answer
// is the document as the server returns it after the change.
Task<DocumentModel> GrpcApiClient::update_document_filename(std::string token, std::string filename,
                                                            std::string id) {
  quenlo::UpdateDocumentFilenameRequest request;
  request.set_id(std::move(id));
  request.set_filename(std::move(filename));
  return map_reply(call_rpc<DocumentsStub>("DocumentsService.UpdateFilename", std::move(request),
                                           CallOptionsSpec::auth(std::move(token)), stubs().documents.get(),
                                           &DocumentsStub::PrepareAsyncUpdateFilename),
                   &DocumentModel::from_proto_response);
}

}  // namespace app
