// WinZip AES entries (AE-1 and AE-2): key derivation, authentication and the
// little-endian counter mode that WinZip defines.
#pragma once

#include <optional>

#include "app/helpers/utils/archive/archive_types.h"
#include "app/helpers/utils/archive/zip_central_directory.h"

namespace app::zip {

// The decrypted, decompressed content of one AES entry with one byte form of
// the password; none when it cannot be opened.
std::optional<Bytes> unlock_aes_file(ByteView archive, const CdFile& file, ByteView password,
                                     DecodeBudget& budget);

// PBKDF2-HMAC-SHA1 with 1000 iterations, as WinZip derives its keys.
Bytes derive_win_zip_aes_key(ByteView password, ByteView salt, std::size_t length);

// XORs the data in place with WinZip's AES counter stream (block numbers
// little-endian from 1). `key` is 16, 24 or 32 bytes.
void win_zip_aes_ctr(ByteView key, std::span<std::uint8_t> data);

}  // namespace app::zip
