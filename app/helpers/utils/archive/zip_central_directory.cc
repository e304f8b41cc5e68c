/*
 * Turns the end of a ZIP archive into a list of its entries. The end record, or the ZIP64 record
 * it leads to, gives the bounds of the central directory, whose headers are then walked one by
 * one, with their extra records replacing sizes and offsets too large for 32 bits. The local
 * header offset found this way is what read_local_header needs to reach the data. Positions are
 * compared with the size of the data before the bytes there are read.
 */
#include "app/helpers/utils/archive/zip_central_directory.h"

#include <algorithm>
#include <string_view>

#include "app/helpers/utils/archive/archive_text.h"

namespace app::zip {
namespace {

// The header sizes here are the fixed parts only; name, extra block and comment follow them.
constexpr std::size_t kEocdSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EocdSize = 56;

// The last two bytes after "PK" tell the records apart: 5, 6 for the end record, 6, 7 for the
// ZIP64 locator, 6, 6 for the ZIP64 end record, 1, 2 for a central header and 3, 4 for a local
// one.
bool has_signature(ByteView b, std::uint64_t at, std::uint8_t third, std::uint8_t fourth) {
  return fits(at, 4, b.size()) && b[at] == 0x50 && b[at + 1] == 0x4B && b[at + 2] == third &&
         b[at + 3] == fourth;
}

// The end record nearest the end whose comment fits; trailing bytes after the
// comment are allowed.
std::optional<std::size_t> find_eocd(ByteView b) {
  if (b.size() < kEocdSize) return std::nullopt;
  const std::size_t last = b.size() - kEocdSize;
  // The comment length has 16 bits, so the search goes back at most 65,535 bytes from the last
  // possible position.
  const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // The test runs before the decrement, so p takes every value from last down to first, and a
  // first of 0 does not wrap inside the body.
  for (std::size_t p = last + 1; p-- > first;) {
    if (has_signature(b, p, 0x05, 0x06) && p + kEocdSize + read_u16(b, p + 20) <= b.size()) return p;
  }
  return std::nullopt;
}

struct DirectoryBounds {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

std::optional<DirectoryBounds> find_central_directory(ByteView b) {
  const auto eocd = find_eocd(b);
  if (!eocd) return std::nullopt;
  std::uint64_t size = read_u32(b, *eocd + 12);
  std::uint64_t offset = read_u32(b, *eocd + 16);
  // Either field at its maximum sends both to the ZIP64 record, whose locator stands directly
  // before the end record.
  if (size == kMax32 || offset == kMax32) {
    if (*eocd < kZip64LocatorSize) return std::nullopt;
    const std::size_t locator = *eocd - kZip64LocatorSize;
    if (!has_signature(b, locator, 0x06, 0x07)) return std::nullopt;
    const std::uint64_t record = read_u64(b, locator + 8);
    if (!fits(record, kZip64EocdSize, b.size()) || !has_signature(b, record, 0x06, 0x06)) return std::nullopt;
    size = read_u64(b, record + 40);
    offset = read_u64(b, record + 48);
  }
  // Keeps offset plus size within the data, which read_central_headers relies on for its end.
  if (!fits(offset, size, b.size())) return std::nullopt;
  return DirectoryBounds{offset, size};
}

// Applies the first ZIP64 record and the AES records of a header's extra block.
void read_extra(ByteView extra, std::uint32_t raw_uncompressed, std::uint32_t raw_compressed,
                std::uint32_t raw_offset, CdFile& file) {
  bool zip64_seen = false;
  std::size_t p = 0;
  while (p + 4 <= extra.size()) {
    const std::uint16_t id = read_u16(extra, p);
    const std::size_t declared = read_u16(extra, p + 2);
    // A record cut off by the end of the block is read as far as it goes; the step by the declared
    // size then ends the loop.
    const std::size_t available = std::min(declared, extra.size() - (p + 4));
    const ByteView record = extra.subspan(p + 4, available);
    if (id == 1 && !zip64_seen) {
      zip64_seen = true;
      std::size_t cursor = 0;
      // The record holds 64-bit values only for fields whose 32-bit form is all ones, packed in
      // the order of the calls below. If only the offset is, its value is at 0; if the
      // uncompressed size is as well, the offset is at 8. A value missing from a short record
      // leaves the field at 0xFFFFFFFF.
      auto take = [&](std::uint32_t raw, std::uint64_t& field) {
        if (raw != kMax32) return;
        if (cursor + 8 <= record.size()) field = read_u64(record, cursor);
        cursor += 8;
      };
      take(raw_uncompressed, file.uncompressed_size);
      take(raw_compressed, file.compressed_size);
      take(raw_offset, file.local_header_offset);
    } else if (id == kAesExtraId) {
      file.has_aes_extra_id = true;
      if (!file.aes_extra && declared >= 7 && record.size() >= 7) {
        // Bytes 0 to 3 are the AE version and the vendor mark; the strength and the real
        // compression method follow.
        file.aes_extra = AesExtra{record[4], read_u16(record, 5)};
      }
    }
    p += 4 + declared;
  }
}

}  // namespace

// Works on a bare extra block, such as that of a local header. Records too short are passed over
// and the search goes on.
std::optional<AesExtra> find_aes_extra(ByteView extra) {
  std::size_t p = 0;
  while (p + 4 <= extra.size()) {
    const std::uint16_t id = read_u16(extra, p);
    const std::size_t declared = read_u16(extra, p + 2);
    if (id == kAesExtraId && declared >= 7 && p + 4 + 7 <= extra.size()) {
      return AesExtra{extra[p + 8], read_u16(extra, p + 9)};
    }
    p += 4 + declared;
  }
  return std::nullopt;
}

std::optional<std::vector<CdFile>> read_central_headers(ByteView b) {
  const auto bounds = find_central_directory(b);
  if (!bounds) return std::nullopt;
  std::vector<CdFile> files;
  const std::uint64_t end = bounds->offset + bounds->size;
  std::uint64_t p = bounds->offset;
  while (p + kCentralHeaderSize <= end) {
    if (!has_signature(b, p, 0x01, 0x02)) break;
    const std::size_t n = read_u16(b, p + 28);
    const std::size_t e = read_u16(b, p + 30);
    const std::size_t c = read_u16(b, p + 32);
    const std::uint64_t name_at = p + kCentralHeaderSize;
    if (!fits(name_at, n, b.size())) break;
    CdFile f;
    f.flags = read_u16(b, p + 8);
    f.method = read_u16(b, p + 10);
    f.mod_time = read_u16(b, p + 12);
    f.mod_date = read_u16(b, p + 14);
    f.crc32 = read_u32(b, p + 16);
    const std::uint32_t raw_compressed = read_u32(b, p + 20);
    const std::uint32_t raw_uncompressed = read_u32(b, p + 24);
    const std::uint32_t raw_offset = read_u32(b, p + 42);
    // Provisional values: read_extra replaces those that are 0xFFFFFFFF.
    f.compressed_size = raw_compressed;
    f.uncompressed_size = raw_uncompressed;
    f.local_header_offset = raw_offset;
    f.central_directory_offset = bounds->offset;
    f.name =
        archive_text::make_valid_utf8(std::string_view(reinterpret_cast<const char*>(b.data() + name_at), n));
    // An extra block running beyond the data is ignored but the entry stays listed; the next
    // position then lies past the end, so the walk stops.
    if (fits(name_at + n, e, b.size())) {
      read_extra(b.subspan(name_at + n, e), raw_uncompressed, raw_compressed, raw_offset, f);
    }
    files.push_back(std::move(f));
    p = name_at + n + e + c;
  }
  return files;
}

std::optional<LocalHeader> read_local_header(ByteView b, std::uint64_t offset) {
  if (!fits(offset, kLocalHeaderSize, b.size()) || !has_signature(b, offset, 0x03, 0x04)) return std::nullopt;
  const std::size_t n = read_u16(b, offset + 26);
  const std::size_t e = read_u16(b, offset + 28);
  // The local name and extra lengths count here, as the extra block may differ from the central
  // one. With offset 100, a name of 8 and an extra block of 11 bytes, the data starts at 149.
  const std::uint64_t data_start = offset + kLocalHeaderSize + n + e;
  if (data_start > b.size()) return std::nullopt;
  LocalHeader h;
  h.data_start = data_start;
  h.compressed_size = read_u32(b, offset + 18);
  const std::uint64_t extra_at = offset + kLocalHeaderSize + n;
  if (fits(extra_at, e, b.size())) h.extra = b.subspan(extra_at, e);
  return h;
}

}  // namespace app::zip
