// Decompressing one ZIP entry's data by its method, within a decode budget.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "app/helpers/utils/archive/archive_types.h"

namespace app::zip {

// Turns the next piece of an entry's encrypted data into plain data, in
// place; pieces come in order and, but for the last, in multiples of 16 bytes.
using ChunkDecryptor = std::function<void(std::span<std::uint8_t>)>;

// Stored (0), DEFLATE (8) or BZip2 (12) data, decrypted on the way when a
// decryptor is given. `expected` is the declared
// uncompressed size (below 1: unknown). The output never exceeds the declared
// size nor what the budget has left: past the declared size the entry fails
// (none), past the budget ArchiveLimitExceeded is thrown. The caller charges
// the output to the budget once it keeps it.
std::optional<Bytes> inflate_or_store(ByteView data, std::uint16_t method, std::uint64_t expected,
                                      DecodeBudget& budget, const ChunkDecryptor& decrypt = {});

}  // namespace app::zip
