// WsProductsService: the workspace's products.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;
};

}  // namespace app
