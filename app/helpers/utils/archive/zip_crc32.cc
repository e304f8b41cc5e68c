/*
 * Computes the CRC-32 of ZIP from tables built at compile time, sixteen bytes per step and then
 * byte by byte. The value is inverted on entry and on return, so passing one result as `crc`
 * continues the checksum over the next piece.
 */
#include "app/helpers/utils/archive/zip_crc32.h"

#include <bit>
#include <cstring>

namespace app {
namespace zip_crc32_detail {
namespace {

constexpr Table make_tables() {
  Table t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    t[0][i] = c;
  }
  for (std::size_t n = 1; n < t.size(); ++n) {
    // t[n][i] is the effect of byte i followed by n zero bytes.
    for (std::uint32_t i = 0; i < 256; ++i) t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
  }
  return t;
}

}  // namespace

constinit const Table kTables = make_tables();

}  // namespace zip_crc32_detail

static_assert(std::endian::native == std::endian::little, "the sliced CRC reads words little-endian");

std::uint32_t zip_crc32(ByteView data, std::uint32_t crc) {
  const auto& t = zip_crc32_detail::kTables;
  std::uint32_t c = ~crc;
  const std::uint8_t* p = data.data();
  std::size_t n = data.size();
  // Sixteen bytes per step through the sliced tables.
  while (n >= 16) {
    std::uint32_t w[4];
    std::memcpy(w, p, sizeof w);
    w[0] ^= c;
    // The first byte has fifteen more after it in this step and so uses t[15], the last uses t[0].
    // The running value is 32 bits wide and mixes into the first word only.
    c = t[15][w[0] & 0xFF] ^ t[14][(w[0] >> 8) & 0xFF] ^ t[13][(w[0] >> 16) & 0xFF] ^ t[12][w[0] >> 24] ^
        t[11][w[1] & 0xFF] ^ t[10][(w[1] >> 8) & 0xFF] ^ t[9][(w[1] >> 16) & 0xFF] ^ t[8][w[1] >> 24] ^
        t[7][w[2] & 0xFF] ^ t[6][(w[2] >> 8) & 0xFF] ^ t[5][(w[2] >> 16) & 0xFF] ^ t[4][w[2] >> 24] ^
        t[3][w[3] & 0xFF] ^ t[2][(w[3] >> 8) & 0xFF] ^ t[1][(w[3] >> 16) & 0xFF] ^ t[0][w[3] >> 24];
    p += 16;
    n -= 16;
  }
  while (n-- > 0) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
  return ~c;
}

}  // namespace app
