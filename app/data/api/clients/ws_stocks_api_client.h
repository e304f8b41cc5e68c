// WsStocksService: warehouses and the stock journal.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;
};

}  // namespace app
