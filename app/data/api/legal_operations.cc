// LegalService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/reply_mapping.h"
#include "app/data/mappers/legal_json.h"

namespace app {
namespace {

using LegalAsync = quenlo::LegalService::StubInterface::async_interface;

LegalDocument legal_document_of(const quenlo::LegalDocumentItem& item) {
  LegalDocument document;
  document.id = item.id();
  document.kind = item.kind();
  document.version = item.version();
  document.title = item.title();
  document.document_date = parse_legal_time(item.document_date());
  document.status = item.status();
  document.has_file = item.has_file();
  document.has_signature = item.has_signature();
  document.valid_from = parse_legal_time(item.valid_from());
  return document;
}

LegalCurrentSet current_set_of(quenlo::LegalCurrentResponse reply) {
  LegalCurrentSet set;
  set.documents.reserve(static_cast<std::size_t>(reply.documents_size()));
  for (const auto& item : reply.documents()) set.documents.push_back(legal_document_of(item));
  set.registration_enabled = reply.registration_enabled();
  return set;
}

}  // namespace

Task<LegalCurrentSet> GrpcApiClient::get_current_legal_documents() {
  return map_reply(
      call_rpc<LegalAsync>("LegalService.GetCurrentDocuments", quenlo::GetCurrentDocumentsRequest{},
                           CallOptionsSpec::none(), stubs_->legal->async(), &LegalAsync::GetCurrentDocuments),
      &current_set_of);
}

}  // namespace app
