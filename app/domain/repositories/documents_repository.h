// Attached files: list the documents of a record, read one with its links,
// upload (optionally linked at once), download, rename, unlink, delete.
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/document.h"

namespace app {

class DocumentsRepository {
 public:
  virtual ~DocumentsRepository() = default;

  // In the server's order, without links.
  virtual Task<std::vector<Document>> list_by_entity(std::string entity_id, std::string entity_type) = 0;
  // With its links.
  virtual Task<Document> get_document(std::string id) = 0;
  // A file over kMaxDocumentUploadBytes fails at once with ApiException
  // (413, "common.payload_too_large") and sends nothing.
  virtual Task<Document> upload(DocumentUpload upload) = 0;
  virtual Task<DocumentContent> download(std::string id) = 0;
  virtual Task<Document> update_filename(std::string filename, std::string id) = 0;
  virtual Task<void> unlink(std::string entity_id, std::string entity_type, std::string id) = 0;
  // The server's message text.
  virtual Task<std::string> delete_document(std::string id) = 0;
};

}  // namespace app
