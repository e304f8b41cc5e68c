/*
 * Each operation is a coroutine that reads the account token, builds the client call with it,
 * awaits the answer and maps wire models to domain types. A missing token throws while the call is
 * being built, so the task fails before a request exists. Nothing is cached between operations;
 * the token manager is read again on each one, so a changed token counts from the next call.
 */
#include "app/data/repositories/documents_repository_impl.h"

#include "app/data/errors/api_exception.h"
#include "app/data/mappers/document_mappers.h"
#include "app/data/repositories/token_checks.h"

namespace app {

Task<std::vector<Document>> DocumentsRepositoryImpl::list_by_entity(std::string entity_id,
                                                                    std::string entity_type) {
  auto call =
      api_.list_documents_by_entity(account_token(tokens_), std::move(entity_id), std::move(entity_type));
  const std::vector<DocumentModel> documents = co_await std::move(call);
  co_return to_domain_list(documents);
}

Task<Document> DocumentsRepositoryImpl::get_document(std::string id) {
  auto call = api_.get_document(account_token(tokens_), std::move(id));
  const DocumentModel document = co_await std::move(call);
  co_return to_domain(document);
}

// The limit itself is allowed: a file of exactly kMaxDocumentUploadBytes goes on to the client,
// one byte more is refused. The refusal carries 413, the HTTP status for a payload that is too
// large, so callers can handle it like the same answer from the server.
Task<Document> DocumentsRepositoryImpl::upload(DocumentUpload upload) {
  // Refused before the token check, so an oversized file never reaches the
  // network log either.
  if (upload.data.size() > kMaxDocumentUploadBytes) {
    throw ApiException(413, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt,
                       std::string(client_error_key::kPayloadTooLarge));
  }
  auto call = api_.upload_document(account_token(tokens_), std::move(upload));
  const DocumentModel document = co_await std::move(call);
  co_return to_domain(document);
}

Task<DocumentContent> DocumentsRepositoryImpl::download(std::string id) {
  auto call = api_.download_document(account_token(tokens_), std::move(id));
  // Not const, unlike the other results, so that the content can be moved into to_domain; on a
  // const object std::move would fall back to a copy.
  DocumentContentDto content = co_await std::move(call);
  co_return to_domain(std::move(content));
}

Task<Document> DocumentsRepositoryImpl::update_filename(std::string filename, std::string id) {
  auto call = api_.update_document_filename(account_token(tokens_), std::move(filename), std::move(id));
  const DocumentModel document = co_await std::move(call);
  co_return to_domain(document);
}

Task<void> DocumentsRepositoryImpl::unlink(std::string entity_id, std::string entity_type, std::string id) {
  auto call = api_.unlink_document(account_token(tokens_), std::move(entity_id), std::move(entity_type),
                                   std::move(id));
  co_await std::move(call);
}

Task<std::string> DocumentsRepositoryImpl::delete_document(std::string id) {
  auto call = api_.delete_document(account_token(tokens_), std::move(id));
  co_return co_await std::move(call);
}

}  // namespace app
