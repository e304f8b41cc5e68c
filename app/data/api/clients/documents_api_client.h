// DocumentsService: files attached to records. Every operation takes the
// token first; "authorizedClient" sends the active token (the workspace's
// while a workspace pair is held, else the account's).
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/document_model.h"
#include "app/domain/entities/document.h"

namespace app {

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;

  // A file transfer (180 s). An absent entity is sent as empty texts; the
  // note only when given. The stored document with its links.
  virtual Task<DocumentModel> upload_document(std::string token, DocumentUpload upload) = 0;
  // The document with its links.
  virtual Task<DocumentModel> get_document(std::string token, std::string id) = 0;
  // The record's documents in the server's order, without links.
  virtual Task<std::vector<DocumentModel>> list_documents_by_entity(std::string token, std::string entity_id,
                                                                    std::string entity_type) = 0;
  // A file transfer (180 s).
  virtual Task<DocumentContentDto> download_document(std::string token, std::string id) = 0;
  // Removes one link; the reply's message is dropped.
  virtual Task<void> unlink_document(std::string token, std::string entity_id, std::string entity_type,
                                     std::string id) = 0;
  // The reply's message text.
  virtual Task<std::string> delete_document(std::string token, std::string id) = 0;
  // The renamed document with its links.
  virtual Task<DocumentModel> update_document_filename(std::string token, std::string filename,
                                                       std::string id) = 0;
};

}  // namespace app
