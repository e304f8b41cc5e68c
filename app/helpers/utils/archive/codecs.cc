/*
 * Turns compressed input into bytes held in memory, and produces raw DEFLATE for the opposite
 * direction. Both decoding paths write straight into the free tail of a CappedOutput: make_room, a
 * decoder call, commit, then the over_cap test, repeated until the stream ends and finish hands
 * the buffer over. The piecewise path keeps its zlib state between feed calls, and its output may
 * be taken only once finished. deflate_raw has no cap and manages its own buffer.
 */
#include "app/helpers/utils/archive/codecs.h"

#include <archive.h>
#include <archive_entry.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>

#include "app/helpers/utils/archive/byte_buffer.h"

namespace app {
namespace {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct ArchiveReadFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

constexpr std::size_t kChunk = 64 * 1024;

int archive_filter_code_of(StreamFilter f) {
  switch (f) {
    case StreamFilter::gzip:
      return ARCHIVE_FILTER_GZIP;
    case StreamFilter::bzip2:
      return ARCHIVE_FILTER_BZIP2;
    case StreamFilter::xz:
      return ARCHIVE_FILTER_XZ;
  }
  return ARCHIVE_FILTER_NONE;
}

}  // namespace

// With cap 100, limit_ is 101: an output of 100 bytes passes, while the 101st byte trips over_cap.
// The cap must stay below the largest 64-bit value, or the sum wraps to 0.
CappedOutput::CappedOutput(std::uint64_t cap, std::size_t size_hint) : limit_(cap + 1) {
  grow_to(std::max<std::uint64_t>(kChunk, size_hint));
}

// Doubles the buffer within the limit. With cap 100000, a buffer of 65536 would become 131072 but
// stops at 100001; the next call returns false.
bool CappedOutput::grow() {
  if (bytes_.size() >= limit_) return false;
  grow_to(std::max<std::uint64_t>(kChunk, std::uint64_t{bytes_.size()} * 2));
  return true;
}

DecodeResult CappedOutput::finish() {
  // bytes_ is sized to the room offered to the decoder, so the part never committed has to go
  // before the buffer is handed out.
  bytes_.resize(used_);
  // Returning a grown buffer's slack costs a copy; only much slack is worth it.
  if (bytes_.capacity() - used_ > std::max<std::size_t>(kChunk, used_ / 4)) bytes_.shrink_to_fit();
  return {DecodeStatus::ok, std::move(bytes_)};
}

void CappedOutput::grow_to(std::uint64_t size) {
  const auto n = static_cast<std::size_t>(std::min(size, limit_));
  // Reserving first gives a large buffer its huge-page advice before resize brings the new bytes
  // into use.
  reserve_bytes(bytes_, n);
  bytes_.resize(n);
}

std::size_t decoded_size_hint(std::size_t input_size, std::uint64_t cap, std::uint64_t max_ratio) {
  // For 1000 input bytes and a ratio of 1032 this is 1032000 + 65536 = 1097536. A cap of 500 then
  // yields 501, while a cap of 10 MiB yields 1097536.
  const std::uint64_t plausible = std::uint64_t{input_size} * max_ratio + kChunk;
  return static_cast<std::size_t>(std::min(cap + 1, plausible));
}

void RawInflater::Unref::operator()(GZlibDecompressor* d) const {
  g_object_unref(d);
}

RawInflater::RawInflater(std::uint64_t cap, std::size_t size_hint)
    : decompressor_(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW)), output_(cap, size_hint) {}

RawInflater::~RawInflater() = default;

// `consumed` can be local because ok is returned for an unfinished stream only when the whole
// piece has been used, so the caller never offers bytes twice. After the stream has ended the loop
// is skipped, and further pieces are ignored with ok.
DecodeStatus RawInflater::feed(ByteView input, bool last) {
  GConverter* converter = G_CONVERTER(decompressor_.get());
  std::size_t consumed = 0;
  while (!finished_) {
    if (!output_.make_room()) return DecodeStatus::over_cap;
    gsize read = 0;
    gsize written = 0;
    GError* raw_error = nullptr;
    const GConverterResult r =
        g_converter_convert(converter, input.data() + consumed, input.size() - consumed, output_.free_begin(),
                            output_.free_size(), last ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS,
                            &read, &written, &raw_error);
    // Owned at once, so that each return and continue below frees the error; a null pointer is
    // left alone.
    std::unique_ptr<GError, GErrorFree> error(raw_error);
    if (r == G_CONVERTER_ERROR) {
      // No room for even one step: grow, unless the cap forbids it.
      if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NO_SPACE)) {
        if (!output_.grow()) return DecodeStatus::over_cap;
        continue;
      }
      // Everything given is used and the stream wants more: the next piece.
      if (!last && consumed == input.size() &&
          g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) {
        return DecodeStatus::ok;
      }
      return DecodeStatus::error;
    }
    consumed += read;
    output_.commit(written);
    // Tested before the end of the stream, so an output that finishes on exactly cap + 1 bytes is
    // still refused.
    if (output_.over_cap()) return DecodeStatus::over_cap;
    if (r == G_CONVERTER_FINISHED) {
      finished_ = true;
      break;
    }
    // All input used with room to spare: zlib holds nothing back.
    if (consumed == input.size() && output_.free_size() > 0)
      return last ? DecodeStatus::error : DecodeStatus::ok;
    // A step that neither reads nor writes although there is room would repeat forever.
    if (read == 0 && written == 0 && output_.free_size() > 0) return DecodeStatus::error;
  }
  return DecodeStatus::ok;
}

DecodeResult inflate_raw(ByteView input, std::uint64_t cap) {
  // DEFLATE cannot expand more than about 1032 to 1.
  RawInflater inflater(cap, decoded_size_hint(input.size(), cap, 1032));
  const DecodeStatus status = inflater.feed(input, true);
  if (status != DecodeStatus::ok) return {status, {}};
  if (!inflater.finished()) return {DecodeStatus::error, {}};
  return inflater.take();
}

DecodeResult decompress_stream(ByteView input, StreamFilter filter, std::uint64_t cap) {
  std::unique_ptr<archive, ArchiveReadFree> a(archive_read_new());
  if (!a) return {DecodeStatus::error, {}};
  switch (filter) {
    case StreamFilter::gzip:
      archive_read_support_filter_gzip(a.get());
      break;
    case StreamFilter::bzip2:
      archive_read_support_filter_bzip2(a.get());
      break;
    case StreamFilter::xz:
      archive_read_support_filter_xz(a.get());
      break;
  }
  // The raw format presents the decompressed stream as one entry, whose data the loop below reads.
  archive_read_support_format_raw(a.get());
  if (archive_read_open_memory(a.get(), input.data(), input.size()) != ARCHIVE_OK)
    return {DecodeStatus::error, {}};
  archive_entry* entry = nullptr;
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) return {DecodeStatus::error, {}};
  // Without the expected filter the raw reader would pass the bytes through
  // unchanged; a stream that is not what its kind says is an error.
  if (archive_filter_count(a.get()) < 2 ||
      archive_filter_code(a.get(), 0) != archive_filter_code_of(filter)) {
    return {DecodeStatus::error, {}};
  }
  // XZ and BZip2 reach ratios in the thousands; guess modestly and grow.
  CappedOutput out(cap, decoded_size_hint(input.size(), cap, 8));
  for (;;) {
    if (!out.make_room()) return {DecodeStatus::over_cap, {}};
    const la_ssize_t n = archive_read_data(a.get(), out.free_begin(), out.free_size());
    if (n < 0) return {DecodeStatus::error, {}};
    // Zero marks the end of the data. Earlier chunks have passed the cap test, so finish needs no
    // further check.
    if (n == 0) return out.finish();
    out.commit(static_cast<std::size_t>(n));
    if (out.over_cap()) return {DecodeStatus::over_cap, {}};
  }
}

Bytes deflate_raw(ByteView input) {
  std::unique_ptr<GZlibCompressor, GObjectUnref> compressor(
      g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW, -1));
  GConverter* converter = G_CONVERTER(compressor.get());
  // Incompressible data comes out slightly longer than it went in, hence the margin: 1000000 input
  // bytes get 1000000 + 1000 + 65536 = 1066536.
  Bytes out(input.size() + input.size() / 1000 + kChunk);
  std::size_t used = 0;
  std::size_t consumed = 0;
  for (;;) {
    // The converter must be offered a non-empty output range.
    if (used == out.size()) out.resize(out.size() * 2);
    gsize read = 0;
    gsize written = 0;
    GError* raw_error = nullptr;
    const GConverterResult r =
        g_converter_convert(converter, input.data() + consumed, input.size() - consumed, out.data() + used,
                            out.size() - used, G_CONVERTER_INPUT_AT_END, &read, &written, &raw_error);
    std::unique_ptr<GError, GErrorFree> error(raw_error);
    if (r == G_CONVERTER_ERROR) {
      if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NO_SPACE)) {
        out.resize(out.size() * 2);
        continue;
      }
      // zlib cannot fail on valid memory; reaching here is a programming error.
      throw std::runtime_error(error ? error->message : "deflate failed");
    }
    consumed += read;
    used += written;
    if (r == G_CONVERTER_FINISHED) break;
  }
  out.resize(used);
  return out;
}

}  // namespace app
