// LegalService and ConsentService: legal documents and consents.
// Operations are added with the family (docs/data-layer.md); the current
// documents are read at start-up already.
#pragma once

#include "app/core/async/task.h"
#include "app/domain/entities/legal_current_set.h"

namespace app {

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;

  // LegalService.GetCurrentDocuments; no session, never refreshed or retried.
  virtual Task<LegalCurrentSet> get_current_legal_documents() = 0;
};

}  // namespace app
