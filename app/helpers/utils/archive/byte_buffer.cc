/*
 * Grows a byte buffer's capacity and, once that reaches 4 MiB, advises the kernel to back its
 * whole pages with huge pages; the buffer's size and contents stay as they were.
 */
#include "app/helpers/utils/archive/byte_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace app {
namespace {

constexpr std::size_t kHugePageWorthy = std::size_t{4} << 20;

}  // namespace

void reserve_bytes(Bytes& bytes, std::size_t capacity) {
  if (capacity <= bytes.capacity()) return;
  bytes.reserve(capacity);
  if (bytes.capacity() < kHugePageWorthy) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  // madvise needs a page-aligned start: with 4096-byte pages, address 5000 rounds up to 8192.
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes.capacity()) & ~(page - 1);
  // Only advice: where huge pages are unavailable nothing changes.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace app
