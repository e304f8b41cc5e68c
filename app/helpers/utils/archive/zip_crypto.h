// Opening password-protected ZIP archives: the traditional PKWARE cipher and
// WinZip AES (AE-1, AE-2), each tried with several byte forms of the password
// because archivers encode non-ASCII passwords in different code pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"

namespace app {

// One opened entry: its name as stored (UTF-8, malformed sequences replaced,
// not sanitised) and its decrypted, decompressed content.
struct ZipCryptoEntry {
  std::string name;
  Bytes bytes;
};

// The distinct byte forms of a password, in the order they are tried: UTF-8,
// CP866, CP1251, CP1252 and the low bytes of its UTF-16 code units.
std::vector<Bytes> zip_crypto_password_keys(std::string_view password);

// True when the central directory can be read and an entry uses AES.
bool zip_archive_uses_aes(ByteView archive);

// Every file entry opened with the traditional cipher, in directory order, or
// none when no byte form opens all of them (or an entry uses AES, or there is
// no directory). Throws ArchiveLimitExceeded past the decoding limits.
std::optional<std::vector<ZipCryptoEntry>> decode_zip_crypto_archive(ByteView archive,
                                                                     std::string_view password);

// The same for archives with at least one AES entry; their other entries are
// opened with the traditional cipher and the same byte form.
std::optional<std::vector<ZipCryptoEntry>> decode_win_zip_aes_archive(ByteView archive,
                                                                      std::string_view password);

}  // namespace app
