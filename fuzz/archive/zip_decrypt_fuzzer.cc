// Feeds arbitrary bytes to the ZIP decryption: the central-directory reader,
// both ciphers and the byte forms of a password.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/helpers/utils/archive/zip_crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const app::ByteView bytes(data, size);
  (void)app::zip_crypto_password_keys(std::string(bytes.begin(), bytes.end()));
  (void)app::zip_archive_uses_aes(bytes);
  try {
    (void)app::decode_zip_crypto_archive(bytes, "secret");
  } catch (const app::ArchiveLimitExceeded&) {
  }
  try {
    (void)app::decode_win_zip_aes_archive(bytes, "secret");
  } catch (const app::ArchiveLimitExceeded&) {
  }
  return 0;
}
