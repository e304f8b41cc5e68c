// Reading a ZIP archive's central directory (ZIP64 included) and finding an
// entry's data through its local header, for the decryption code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"

namespace app::zip {

inline constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t kAesExtraId = 0x9901;
inline constexpr std::uint16_t kAesMethod = 99;

struct AesExtra {
  std::uint8_t strength = 0;  // 1 AES-128, 2 AES-192, anything else AES-256
  std::uint16_t method = 0;   // compression method of the encrypted data
};

// One central-directory header as read.
struct CdFile {
  std::string name;  // UTF-8, malformed sequences replaced
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
  bool has_aes_extra_id = false;
  std::optional<AesExtra> aes_extra;
  std::uint64_t central_directory_offset = 0;

  bool encrypted() const { return (flags & 1) != 0; }
  bool has_data_descriptor() const { return (flags & 8) != 0; }
  bool uses_aes() const { return has_aes_extra_id || aes_extra.has_value() || method == kAesMethod; }
  bool is_directory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

// The headers of the central directory, in order; none when the directory
// cannot be found. A damaged header ends the list early.
std::optional<std::vector<CdFile>> read_central_headers(ByteView data);

// Where an entry's data starts, after its local header; none when the local
// header is missing or runs beyond the data.
struct LocalHeader {
  std::uint64_t data_start = 0;
  std::uint32_t compressed_size = 0;
  ByteView extra;  // empty when it runs beyond the data
};
std::optional<LocalHeader> read_local_header(ByteView data, std::uint64_t offset);

// The first AES extra record (data size of at least 7) among extra records.
std::optional<AesExtra> find_aes_extra(ByteView extra);

}  // namespace app::zip
