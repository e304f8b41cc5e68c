// Little-endian reads from byte spans. Callers check bounds first; these
// only assemble the value.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace app::office {

inline std::uint16_t le_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t le_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline double le_f64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | b[at + static_cast<std::size_t>(k)];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace app::office
