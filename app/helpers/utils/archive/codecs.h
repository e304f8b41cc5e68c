// Decompressors and the compressor that the archive code uses: raw DEFLATE
// through GIO's zlib converters, whole GZip, BZip2 and XZ streams through
// libarchive. Every decoder stops at a given output cap.
#pragma once

#include <cstdint>
#include <memory>

#include "app/helpers/utils/archive/archive_types.h"

typedef struct _GZlibDecompressor GZlibDecompressor;

namespace app {

enum class DecodeStatus {
  ok,
  error,     // malformed or truncated input
  over_cap,  // the output would grow past the cap
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::error;
  Bytes bytes;  // the output when status is ok
};

enum class StreamFilter { gzip, bzip2, xz };

// Output that grows towards cap + 1 bytes, never beyond: one byte past the cap
// is enough to tell that the data is longer than allowed.
class CappedOutput {
 public:
  CappedOutput(std::uint64_t cap, std::size_t size_hint);

  std::uint8_t* free_begin() { return bytes_.data() + used_; }
  std::size_t free_size() const { return bytes_.size() - used_; }
  void commit(std::size_t n) { used_ += n; }
  bool over_cap() const { return used_ >= limit_; }

  // Makes room for more output; false when the cap leaves none.
  bool make_room() { return free_size() > 0 || grow(); }
  bool grow();

  DecodeResult finish();

 private:
  void grow_to(std::uint64_t size);

  std::uint64_t limit_;
  Bytes bytes_;
  std::size_t used_ = 0;
};

// Raw DEFLATE fed piece by piece, so that data decrypted on the fly needs no
// second copy of the whole entry.
class RawInflater {
 public:
  RawInflater(std::uint64_t cap, std::size_t size_hint);
  ~RawInflater();
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Decodes the next piece; `last` marks the end of the input. ok means go on
  // (or, once finished(), that the stream has ended); anything else is final.
  DecodeStatus feed(ByteView input, bool last);
  bool finished() const noexcept { return finished_; }
  // The output, once finished().
  DecodeResult take() { return output_.finish(); }

 private:
  struct Unref {
    void operator()(GZlibDecompressor* d) const;
  };
  std::unique_ptr<GZlibDecompressor, Unref> decompressor_;
  CappedOutput output_;
  bool finished_ = false;
};

// First allocation for an output of unknown length: the cap itself when the
// input could plausibly expand to it (honest sizes cost one allocation), less
// when only a lie could reach it.
std::size_t decoded_size_hint(std::size_t input_size, std::uint64_t cap, std::uint64_t max_ratio);

// Raw DEFLATE (RFC 1951). Bytes after the end of the stream are ignored.
DecodeResult inflate_raw(ByteView input, std::uint64_t cap);

// A whole compressed stream (concatenated members included).
DecodeResult decompress_stream(ByteView input, StreamFilter filter, std::uint64_t cap);

// Raw DEFLATE at the default level.
Bytes deflate_raw(ByteView input);

}  // namespace app
