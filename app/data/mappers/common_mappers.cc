/*
 * Copies a batch reply's count as sent, without deriving it from the errors.
 */
#include "app/data/mappers/common_mappers.h"

namespace app {

BatchResult to_domain(const BatchResultDto& dto) {
  return {dto.count, dto.errors};
}

}  // namespace app
