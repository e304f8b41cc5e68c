// DocumentsService: files attached to records.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;
};

}  // namespace app
