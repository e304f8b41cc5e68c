/*
 * Decompresses one entry's data by its method while keeping the output under a cap. The public
 * function charges the input size as work, then copies stored data or runs a decoder through
 * decode_capped, which chooses the cap and decides whether exceeding it fails the entry or throws.
 * Encrypted DEFLATE data is decrypted piece by piece, BZip2 data all at once beforehand.
 */
#include "app/helpers/utils/archive/zip_entry_codec.h"

#include <algorithm>

#include "app/helpers/utils/archive/byte_buffer.h"
#include "app/helpers/utils/archive/codecs.h"

namespace app::zip {
namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kBzip2 = 12;
// Decrypted pieces stay in the cache on their way to the inflater.
constexpr std::size_t kPiece = 256 * 1024;

// Runs a capped decoder: the cap is the declared size when there is one and
// the budget allows it, else the budget.
template <typename Decode>
std::optional<Bytes> decode_capped(std::uint64_t expected, DecodeBudget& budget, Decode decode) {
  // With 1000 bytes left, a declared 100 gives a cap of 100, and more output fails the entry. A
  // declared 0 or 5000 gives a cap of 1000, and more output throws.
  const bool declared_within_budget = expected >= 1 && expected <= budget.remaining();
  DecodeResult r = decode(declared_within_budget ? expected : budget.remaining());
  if (r.status == DecodeStatus::over_cap) {
    if (declared_within_budget) return std::nullopt;
    throw ArchiveLimitExceeded();
  }
  if (r.status != DecodeStatus::ok) return std::nullopt;
  return std::move(r.bytes);
}

// The decryptor works in place and the input is a read-only view, hence the copy.
Bytes decrypted_copy(ByteView data, const ChunkDecryptor& decrypt) {
  Bytes copy;
  reserve_bytes(copy, data.size());
  copy.assign(data.begin(), data.end());
  if (decrypt) decrypt(copy);
  return copy;
}

DecodeResult inflate_decrypting(ByteView data, std::uint64_t cap, const ChunkDecryptor& decrypt) {
  RawInflater inflater(cap, decoded_size_hint(data.size(), cap, 1032));
  Bytes piece;
  std::size_t at = 0;
  // Runs at least once, so empty input still reaches the inflater, marked as final. The loop stops
  // when the stream ends, leaving any trailing bytes undecrypted.
  do {
    const std::size_t n = std::min(kPiece, data.size() - at);
    piece.assign(data.begin() + at, data.begin() + at + n);
    decrypt(piece);
    at += n;
    const DecodeStatus status = inflater.feed(piece, at == data.size());
    if (status != DecodeStatus::ok) return {status, {}};
  } while (!inflater.finished() && at < data.size());
  // The input ran out before the DEFLATE stream ended.
  if (!inflater.finished()) return {DecodeStatus::error, {}};
  return inflater.take();
}

}  // namespace

std::optional<Bytes> inflate_or_store(ByteView data, std::uint16_t method, std::uint64_t expected,
                                      DecodeBudget& budget, const ChunkDecryptor& decrypt) {
  budget.take_work(data.size());
  switch (method) {
    case kStored:
      if (expected >= 1 && expected != data.size()) return std::nullopt;
      if (data.size() > budget.remaining()) throw ArchiveLimitExceeded();
      return decrypted_copy(data, decrypt);
    case kDeflate: {
      auto out = decode_capped(expected, budget, [&](std::uint64_t cap) {
        return decrypt ? inflate_decrypting(data, cap, decrypt) : inflate_raw(data, cap);
      });
      // The cap catches only output that is too long; this rejects output that is too short.
      if (out && expected >= 1 && out->size() != expected) return std::nullopt;
      return out;
    }
    case kBzip2: {
      // Declared outside the lambda because the input view points into it while decoding.
      const Bytes plain = decrypt ? decrypted_copy(data, decrypt) : Bytes();
      const ByteView input = decrypt ? ByteView(plain) : data;
      return decode_capped(expected, budget, [&](std::uint64_t cap) {
        return decompress_stream(input, StreamFilter::bzip2, cap);
      });
    }
    default:
      return std::nullopt;
  }
}

}  // namespace app::zip
