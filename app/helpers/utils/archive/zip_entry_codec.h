// Decompressing one ZIP entry's data by its method, within a decode budget.
#pragma once

#include <cstdint>
#include <optional>

#include "app/helpers/utils/archive/archive_types.h"

namespace app::zip {

// Stored (0), DEFLATE (8) or BZip2 (12) data. `expected` is the declared
// uncompressed size (below 1: unknown). The output never exceeds the declared
// size nor what the budget has left: past the declared size the entry fails
// (none), past the budget ArchiveLimitExceeded is thrown. The caller charges
// the output to the budget once it keeps it.
std::optional<Bytes> inflate_or_store(ByteView data, std::uint16_t method, std::uint64_t expected,
                                      DecodeBudget& budget);

}  // namespace app::zip
