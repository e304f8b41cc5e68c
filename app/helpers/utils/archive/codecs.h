// Decompressors and the compressor that the archive code uses: raw DEFLATE
// through GIO's zlib converters, whole GZip, BZip2 and XZ streams through
// libarchive. Every decoder stops at a given output cap.
#pragma once

#include <cstdint>

#include "app/helpers/utils/archive/archive_types.h"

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

// Raw DEFLATE (RFC 1951). Bytes after the end of the stream are ignored.
DecodeResult inflate_raw(ByteView input, std::uint64_t cap);

// A whole compressed stream (concatenated members included).
DecodeResult decompress_stream(ByteView input, StreamFilter filter, std::uint64_t cap);

// Raw DEFLATE at the default level.
Bytes deflate_raw(ByteView input);

}  // namespace app
