// DocumentsRepositoryImpl: attached files over "authorizedClient", with the
// account-token check before every call. The refreshing client then sends
// the active token (the workspace's inside a workspace).
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/documents_repository.h"

namespace app {

class DocumentsRepositoryImpl final : public DocumentsRepository {
 public:
  DocumentsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<std::vector<Document>> list_by_entity(std::string entity_id, std::string entity_type) override;
  Task<Document> get_document(std::string id) override;
  Task<Document> upload(DocumentUpload upload) override;
  Task<DocumentContent> download(std::string id) override;
  Task<Document> update_filename(std::string filename, std::string id) override;
  Task<void> unlink(std::string entity_id, std::string entity_type, std::string id) override;
  Task<std::string> delete_document(std::string id) override;

 private:
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
