// Large byte buffers for decoded archive content.
#pragma once

#include <cstddef>

#include "app/helpers/utils/archive/archive_types.h"

namespace app {

// Reserves room for `capacity` bytes. Buffers of several megabytes ask the
// kernel for transparent huge pages: touching fresh memory page by page
// costs more than decrypting and inflating into it.
void reserve_bytes(Bytes& bytes, std::size_t capacity);

}  // namespace app
