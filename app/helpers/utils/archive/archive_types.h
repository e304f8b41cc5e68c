// Byte types and the decoding limits shared by the archive readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace app {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// No single entry and no whole listing may decode to more than this, so a
// small hostile archive (a "zip bomb") cannot exhaust memory.
inline constexpr std::uint64_t kArchiveDecodeLimit = std::uint64_t{256} << 20;

// Bytes fed through decryption and decompression during one attempt. Keeps an
// archive whose directory points many entries at the same large data from
// costing quadratic time even when each entry decodes to nothing.
inline constexpr std::uint64_t kArchiveWorkLimit = std::uint64_t{1} << 30;

// Raised when decoding would pass one of the limits above; the readers turn
// it into their ordinary failure and never retry with other passwords.
class ArchiveLimitExceeded : public std::runtime_error {
 public:
  ArchiveLimitExceeded() : std::runtime_error("archive decode limit exceeded") {}
};

// What one listing may still decode and process.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::uint64_t output = kArchiveDecodeLimit, std::uint64_t work = kArchiveWorkLimit)
      : output_(output), work_(work) {}

  std::uint64_t remaining() const noexcept { return output_; }

  // Records decoded bytes that the listing keeps.
  void take_output(std::uint64_t n) {
    if (n > output_) throw ArchiveLimitExceeded();
    output_ -= n;
  }

  // Records bytes read through a decoder, whether or not they give anything.
  void take_work(std::uint64_t n) {
    if (n > work_) throw ArchiveLimitExceeded();
    work_ -= n;
  }

 private:
  std::uint64_t output_;
  std::uint64_t work_;
};

// Little-endian readers; callers check the bounds first.
inline std::uint16_t read_u16(ByteView b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t read_u32(ByteView b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint64_t read_u64(ByteView b, std::size_t at) {
  return static_cast<std::uint64_t>(read_u32(b, at)) |
         (static_cast<std::uint64_t>(read_u32(b, at + 4)) << 32);
}

// True when [offset, offset + size) lies within a buffer of `length` bytes,
// without overflowing on hostile 64-bit values.
inline bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t length) noexcept {
  return offset <= length && size <= length - offset;
}

}  // namespace app
