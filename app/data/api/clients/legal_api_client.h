// LegalService and ConsentService: legal documents and consents.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;
};

}  // namespace app
