// OmbrelService: the conversion tool.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class OmbrelApiClient {
 public:
  virtual ~OmbrelApiClient() = default;
};

}  // namespace app
