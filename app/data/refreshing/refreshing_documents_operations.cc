// DocumentsApiClient operations of RefreshingApiClient: the active token
// (the workspace's while a workspace pair is held, else the account's).
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Forwards document uploads, reads, unlinking, renaming and deletion to the DocumentsApiClient
// member of the same name through active_call, whose Task is returned unchanged. Using auth_call
// here would tie a request to the account token even while a workspace pair is held. The unnamed
// first string is ignored, and the other arguments are moved on because they end with the method.
Task<DocumentModel> RefreshingApiClient::upload_document(std::string, DocumentUpload upload) {
  return active_call(&DocumentsApiClient::upload_document, std::move(upload));
}

Task<DocumentModel> RefreshingApiClient::get_document(std::string, std::string id) {
  return active_call(&DocumentsApiClient::get_document, std::move(id));
}

Task<std::vector<DocumentModel>> RefreshingApiClient::list_documents_by_entity(std::string,
                                                                               std::string entity_id,
                                                                               std::string entity_type) {
  return active_call(&DocumentsApiClient::list_documents_by_entity, std::move(entity_id),
                     std::move(entity_type));
}

Task<DocumentContentDto> RefreshingApiClient::download_document(std::string, std::string id) {
  return active_call(&DocumentsApiClient::download_document, std::move(id));
}

// Three strings in the order entity id, entity type, document id; the document comes last, so
// (document, entity, type) would compile and name the wrong things.
Task<void> RefreshingApiClient::unlink_document(std::string, std::string entity_id, std::string entity_type,
                                                std::string id) {
  return active_call(&DocumentsApiClient::unlink_document, std::move(entity_id), std::move(entity_type),
                     std::move(id));
}

Task<std::string> RefreshingApiClient::delete_document(std::string, std::string id) {
  return active_call(&DocumentsApiClient::delete_document, std::move(id));
}

// The new filename precedes the id, unlike most id-first calls.
Task<DocumentModel> RefreshingApiClient::update_document_filename(std::string, std::string filename,
                                                                  std::string id) {
  return active_call(&DocumentsApiClient::update_document_filename, std::move(filename), std::move(id));
}

}  // namespace app
