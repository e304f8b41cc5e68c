// Batch replies to the BatchResult their callers read: the server's count
// and every per-item error, in order.
#pragma once

#include "app/data/models/counted_batch_dto.h"
#include "app/domain/entities/page.h"

namespace app {

template <const char* CountKey>
BatchResult to_domain(const CountedBatchDto<CountKey>& dto) {
  return {dto.count, dto.errors};
}

}  // namespace app
