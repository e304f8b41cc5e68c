// The CRC-32 of ZIP (reflected polynomial 0xEDB88320), shared by the entry
// checks and the key schedule of the traditional ZIP cipher.
#pragma once

#include <array>
#include <cstdint>

#include "app/helpers/utils/archive/archive_types.h"

namespace app {

namespace zip_crc32_detail {
using Table = std::array<std::array<std::uint32_t, 256>, 16>;
extern const Table kTables;
}  // namespace zip_crc32_detail

// One CRC step of c with the byte b, without the usual pre- and
// post-inversion (the cipher's key update is defined on this step).
inline std::uint32_t zip_crc32_step(std::uint32_t c, std::uint8_t b) {
  return (c >> 8) ^ zip_crc32_detail::kTables[0][(c ^ b) & 0xFF];
}

// CRC-32 of the data, continuing from `crc` (0 to start).
std::uint32_t zip_crc32(ByteView data, std::uint32_t crc = 0);

}  // namespace app
