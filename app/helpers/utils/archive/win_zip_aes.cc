/*
 * Opens one AES-encrypted ZIP entry held in memory. The payload is salt, verifier, encrypted
 * content and authentication code, in that order; the password and salt give the keys, and both
 * checks come before any decryption. WinZipAesCtr then decrypts the pieces that inflate_or_store
 * hands it. An entry that does not match gives none, while a failing key derivation or cipher call
 * throws std::runtime_error.
 */
#include "app/helpers/utils/archive/win_zip_aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "app/helpers/utils/archive/zip_crc32.h"
#include "app/helpers/utils/archive/zip_entry_codec.h"

namespace app::zip {
namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kVerifierSize = 2;
constexpr std::size_t kMacSize = 10;
constexpr std::size_t kBlock = 16;
// 4096 blocks of 16 bytes: 65,536 bytes of key stream per cipher call.
constexpr std::size_t kBatchBlocks = 4096;
// PBKDF2 costs as much as hashing this many bytes; counted as work so that a
// directory of many AES entries stays bounded in time.
constexpr std::uint64_t kDerivationWork = 64 * 1024;

// ECB encrypts each counter block on its own, because OpenSSL's own CTR mode counts big-endian and
// would give another key stream. Any size but 16 and 24 selects AES-256, which reads 32 key bytes.
const EVP_CIPHER* ecb_for(std::size_t key_size) {
  switch (key_size) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    default:
      return EVP_aes_256_ecb();
  }
}

}  // namespace

Bytes derive_win_zip_aes_key(ByteView password, ByteView salt, std::size_t length) {
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                        salt.data(), static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                        static_cast<int>(length), out.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

void WinZipAesCtr::CtxFree::operator()(EVP_CIPHER_CTX* c) const {
  EVP_CIPHER_CTX_free(c);
}

WinZipAesCtr::WinZipAesCtr(ByteView key)
    : ctx_(EVP_CIPHER_CTX_new()), counters_(kBatchBlocks * kBlock, 0), stream_(kBatchBlocks * kBlock) {
  if (!ctx_ || EVP_EncryptInit_ex(ctx_.get(), ecb_for(key.size()), nullptr, key.data(), nullptr) != 1) {
    throw std::runtime_error("AES setup failed");
  }
  EVP_CIPHER_CTX_set_padding(ctx_.get(), 0);
}

WinZipAesCtr::~WinZipAesCtr() = default;

// Numbering continues across calls, but the unused rest of a partial block is dropped: after a
// piece of 20 bytes, which uses blocks 1 and 2, the next piece starts at block 3. Hence the rule
// that only the last piece may have an odd length.
void WinZipAesCtr::apply(std::span<std::uint8_t> data) {
  // The counter blocks of a whole batch are encrypted in one call, which lets
  // the AES instructions work on several blocks at once.
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t chunk = std::min(data.size() - done, counters_.size());
    const std::size_t blocks = (chunk + kBlock - 1) / kBlock;
    for (std::size_t b = 0; b < blocks; ++b, ++block_number_) {
      const std::uint64_t le = block_number_;  // the host is little-endian (see zip_crc32.cc)
      // Only the low eight bytes are written; the upper eight keep the zeros from the constructor,
      // which completes the 16-byte little-endian counter.
      std::memcpy(counters_.data() + b * kBlock, &le, sizeof le);
    }
    int produced = 0;
    if (EVP_EncryptUpdate(ctx_.get(), stream_.data(), &produced, counters_.data(),
                          static_cast<int>(blocks * kBlock)) != 1) {
      throw std::runtime_error("AES failed");
    }
    std::uint8_t* p = data.data() + done;
    std::size_t i = 0;
    // memcpy lets eight bytes be XORed at once whatever the alignment of the data; the loop after
    // it takes the last zero to seven bytes.
    for (; i + 8 <= chunk; i += 8) {
      std::uint64_t a;
      std::uint64_t k;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&k, stream_.data() + i, 8);
      a ^= k;
      std::memcpy(p + i, &a, 8);
    }
    for (; i < chunk; ++i) p[i] ^= stream_[i];
    done += chunk;
  }
}

std::optional<Bytes> unlock_aes_file(ByteView archive, const CdFile& file, ByteView password,
                                     DecodeBudget& budget) {
  const auto local = read_local_header(archive, file.local_header_offset);
  if (!local) return std::nullopt;
  // The size comes from the central directory, since a local header may hold 0 when a data
  // descriptor follows the data.
  if (file.compressed_size == 0 || !fits(local->data_start, file.compressed_size, archive.size())) {
    return std::nullopt;
  }
  const ByteView payload = archive.subspan(local->data_start, file.compressed_size);
  const std::optional<AesExtra> aes = file.aes_extra ? file.aes_extra : find_aes_extra(local->extra);
  if (!aes) return std::nullopt;

  // The salt is half as long as the key: 8, 12 or 16 bytes.
  const std::size_t salt_size = aes->strength == 1 ? 8 : (aes->strength == 2 ? 12 : 16);
  const std::size_t key_size = aes->strength == 1 ? 16 : (aes->strength == 2 ? 24 : 32);
  if (payload.size() < salt_size + kVerifierSize + kMacSize) return std::nullopt;

  // Charged before the derivation, so wrong passwords count as work too.
  budget.take_work(kDerivationWork);
  // For AES-256 this derives 66 bytes: 0 to 31 encrypt, 32 to 63 key the HMAC, and 64 and 65 are
  // the verifier.
  const Bytes derived =
      derive_win_zip_aes_key(password, payload.first(salt_size), 2 * key_size + kVerifierSize);
  // A cheap first test only: about one wrong password in 65,536 passes two bytes, and the
  // authentication code has to reject it.
  if (derived[2 * key_size] != payload[salt_size] || derived[2 * key_size + 1] != payload[salt_size + 1]) {
    return std::nullopt;
  }

  const ByteView content =
      payload.subspan(salt_size + kVerifierSize, payload.size() - salt_size - kVerifierSize - kMacSize);
  budget.take_work(content.size());
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> mac{};
  unsigned int mac_size = 0;
  // The code covers the content as stored, still encrypted. HMAC-SHA1 gives 20 bytes, of which the
  // archive keeps the first ten.
  if (!HMAC(EVP_sha1(), derived.data() + key_size, static_cast<int>(key_size), content.data(), content.size(),
            mac.data(), &mac_size) ||
      mac_size < kMacSize) {
    return std::nullopt;
  }
  // Constant time over all ten bytes: how far a forged code matches must not show.
  if (CRYPTO_memcmp(mac.data(), payload.data() + payload.size() - kMacSize, kMacSize) != 0)
    return std::nullopt;

  // Each entry needs a new object, as its counter has to start at 1.
  WinZipAesCtr ctr(ByteView(derived.data(), key_size));
  auto result = inflate_or_store(content, aes->method, file.uncompressed_size, budget,
                                 [&ctr](std::span<std::uint8_t> piece) { ctr.apply(piece); });
  // AE-2 stores a CRC-32 of 0 and relies on the authentication code alone.
  if (result && file.crc32 != 0 && zip_crc32(*result) != file.crc32) return std::nullopt;
  return result;
}

}  // namespace app::zip
