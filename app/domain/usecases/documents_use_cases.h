// What the documents dialog, the attach button and the records with
// attachments call.
#pragma once

#include "app/domain/repositories/documents_repository.h"

namespace app {

class DocumentsUseCases {
 public:
  explicit DocumentsUseCases(DocumentsRepository& repository) : repository_(repository) {}

  // Hands out the same reference that was given to the constructor, not a copy; the caller must
  // not use it after the repository is gone.
  DocumentsRepository& repository() { return repository_; }

  Task<std::vector<Document>> list_by_entity(std::string entity_id, std::string entity_type) {
    return repository_.list_by_entity(std::move(entity_id), std::move(entity_type));
  }
  Task<Document> get_document(std::string id) { return repository_.get_document(std::move(id)); }
  Task<Document> upload(DocumentUpload upload) { return repository_.upload(std::move(upload)); }
  Task<DocumentContent> download(std::string id) { return repository_.download(std::move(id)); }
  // The new name comes first and the id second; both are strings, so a swap compiles.
  Task<Document> update_filename(std::string filename, std::string id) {
    return repository_.update_filename(std::move(filename), std::move(id));
  }
  // Needs the entity's id and type beside the document's id, whereas delete_document takes the
  // document's id alone.
  Task<void> unlink(std::string entity_id, std::string entity_type, std::string id) {
    return repository_.unlink(std::move(entity_id), std::move(entity_type), std::move(id));
  }
  Task<std::string> delete_document(std::string id) { return repository_.delete_document(std::move(id)); }

 private:
  DocumentsRepository& repository_;
};

}  // namespace app
