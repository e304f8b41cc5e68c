// WinZip AES entries (AE-1 and AE-2): key derivation, authentication and the
// little-endian counter mode that WinZip defines.
#pragma once

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"
#include "app/helpers/utils/archive/zip_central_directory.h"

namespace app::zip {

// The decrypted, decompressed content of one AES entry with one byte form of
// the password; none when it cannot be opened.
std::optional<Bytes> unlock_aes_file(ByteView archive, const CdFile& file, ByteView password,
                                     DecodeBudget& budget);

// PBKDF2-HMAC-SHA1 with 1000 iterations, as WinZip derives its keys.
Bytes derive_win_zip_aes_key(ByteView password, ByteView salt, std::size_t length);

// WinZip's AES counter mode: the data is XORed with the encrypted counter
// blocks, numbered little-endian from 1. Applied piece by piece; every piece
// but the last must be a multiple of 16 bytes.
class WinZipAesCtr {
 public:
  explicit WinZipAesCtr(ByteView key);  // 16, 24 or 32 bytes
  ~WinZipAesCtr();
  WinZipAesCtr(const WinZipAesCtr&) = delete;
  WinZipAesCtr& operator=(const WinZipAesCtr&) = delete;

  void apply(std::span<std::uint8_t> data);

 private:
  struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const;
  };
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx_;
  std::vector<std::uint8_t> counters_;
  std::vector<std::uint8_t> stream_;
  std::uint64_t block_number_ = 1;
};

}  // namespace app::zip
