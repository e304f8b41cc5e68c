/*
 * Writes a ZIP archive front to back into a sink, without ever seeking. ZipWriter::add compresses
 * an entry in memory, emits its local header and data, and keeps a record that finish() later
 * turns into the central directory and end records. The running position supplies all offsets, so
 * every byte has to go through emit. With FileZipSink the order is add, finish, then commit;
 * skipping the commit discards the file.
 */
#include "app/helpers/utils/archive/zip_writer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/helpers/utils/archive/codecs.h"
#include "app/helpers/utils/archive/zip_crc32.h"

namespace app {
namespace {

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kMax16 = 0xFFFF;
// Versions count in tenths: 20 is 2.0, and 45 is 4.5, the first with ZIP64.
constexpr std::uint16_t kVersionDefault = 20;
constexpr std::uint16_t kVersionZip64 = 45;
// The high byte names the host system. Unix makes readers look for the file mode in the upper half
// of the external attributes.
constexpr std::uint16_t kMadeByUnix = 3 << 8;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraTimestamp = 0x5455;

// Builds records byte by byte in little-endian order, whatever the host's own order. The signature
// 0x04034b50 comes out as 50 4B 03 04, which starts with "PK".
class Out {
 public:
  Out& u16(std::uint16_t v) {
    b_.push_back(static_cast<std::uint8_t>(v));
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Out& u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
  }
  Out& u64(std::uint64_t v) {
    return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32));
  }
  Out& u8(std::uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Out& raw(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  Out& raw(const Bytes& s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  const Bytes& bytes() const { return b_; }

 private:
  Bytes b_;
};

struct DosTime {
  std::uint16_t time = 0;
  std::uint16_t date = (1 << 5) | 1;  // 1980-01-01, the earliest DOS date
};

// Packs local time into the two DOS fields, with seconds halved to fit five bits: 13:45:30 becomes
// 13 << 11 | 45 << 5 | 15 = 0x6DAF. The year has seven bits counted from 1980, so earlier times
// fall back to the default and those past 2107 are clamped to its last moment.
DosTime dos_time(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return {};
  if (tm.tm_year > 207)
    tm = std::tm{.tm_sec = 58, .tm_min = 59, .tm_hour = 23, .tm_mday = 31, .tm_mon = 11, .tm_year = 207};
  DosTime d;
  d.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  d.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return d;
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Nine bytes: the id, a length of 5, a flag saying that the modification time follows, and the
// time in UTC seconds. Without a time it is empty, so callers can append it unconditionally.
Bytes timestamp_extra(std::optional<std::uint32_t> unix_time) {
  Out o;
  if (unix_time) o.u16(kExtraTimestamp).u16(5).u8(1).u32(*unix_time);
  return o.bytes();
}

}  // namespace

FileZipSink::FileZipSink(std::filesystem::path target) : target_(std::move(target)) {
  temp_path_ = target_.string() + ".XXXXXX";
  // Created like any new file: 0666 less the umask.
  fd_ = g_mkstemp_full(temp_path_.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) throw ZipWriteError(fmt::format("cannot create {}: {}", temp_path_, g_strerror(errno)));
}

// Also runs when a write or commit threw, and then removes the temporary file.
FileZipSink::~FileZipSink() {
  if (fd_ >= 0) close(fd_);
  if (!committed_) g_unlink(temp_path_.c_str());
}

void FileZipSink::write(ByteView bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // A single call may accept only part of the data, so the loop advances by what was taken. An
    // interrupted call is repeated; a result of 0 counts as failure, or the loop might never end.
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ZipWriteError(fmt::format("cannot write {}: {}", temp_path_, g_strerror(errno)));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void FileZipSink::commit() {
  // Synced before the rename, so that after a crash the final name does not point at data that
  // never reached the disk.
  if (fsync(fd_) != 0) throw ZipWriteError(fmt::format("cannot write {}: {}", temp_path_, g_strerror(errno)));
  const int fd = fd_;
  // Cleared before closing: the descriptor must not be closed again by the destructor, even when
  // close reports an error.
  fd_ = -1;
  if (close(fd) != 0) throw ZipWriteError(fmt::format("cannot write {}: {}", temp_path_, g_strerror(errno)));
  if (g_rename(temp_path_.c_str(), target_.c_str()) != 0) {
    throw ZipWriteError(fmt::format("cannot rename to {}: {}", target_.string(), g_strerror(errno)));
  }
  // Set last, so a failed rename still leaves the destructor to remove the temporary file.
  committed_ = true;
}

void ZipWriter::emit(ByteView bytes) {
  sink_.write(bytes);
  // Counts from the writer's first byte, not the sink's. A sink that already holds data would make
  // the recorded offsets wrong.
  position_ += bytes.size();
}

void ZipWriter::emit(const Bytes& bytes) {
  emit(ByteView(bytes));
}

void ZipWriter::add(const ZipWriterEntry& entry) {
  if (finished_) throw ZipWriteError("archive already finished");
  CentralRecord r;
  r.name = entry.name;
  r.flags = is_ascii(entry.name) ? 0 : kFlagUtf8;
  r.method = entry.compress ? kMethodDeflate : kMethodStored;
  const DosTime dos = dos_time(entry.modified);
  r.dos_time = dos.time;
  r.dos_date = dos.date;
  r.crc32 = zip_crc32(entry.bytes);
  r.uncompressed_size = entry.bytes.size();
  r.offset = position_;
  r.unix_mode = entry.unix_mode;
  // The timestamp field has 32 bits; a time outside that range is left out and only the DOS fields
  // remain.
  if (entry.modified >= 0 && static_cast<std::uint64_t>(entry.modified) <= kMax32) {
    r.unix_time = static_cast<std::uint32_t>(entry.modified);
  }
  Bytes deflated;
  if (entry.compress) deflated = deflate_raw(entry.bytes);
  const ByteView data = entry.compress ? ByteView(deflated) : entry.bytes;
  r.compressed_size = data.size();
  // Checked before anything is emitted, so a refused entry leaves the archive as it was.
  if (r.name.size() > kMax16) throw ZipWriteError("entry name too long");

  // A local header gives both sizes in its ZIP64 record or neither.
  const bool zip64 = r.uncompressed_size >= kMax32 || r.compressed_size >= kMax32;
  Out extra;
  if (zip64) extra.u16(kExtraZip64).u16(16).u64(r.uncompressed_size).u64(r.compressed_size);
  extra.raw(timestamp_extra(r.unix_time));

  Out local;
  local.u32(0x04034b50)
      .u16(zip64 ? kVersionZip64 : kVersionDefault)
      .u16(r.flags)
      .u16(r.method)
      .u16(r.dos_time)
      .u16(r.dos_date)
      .u32(r.crc32)
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(r.compressed_size))
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(r.uncompressed_size))
      .u16(static_cast<std::uint16_t>(r.name.size()))
      .u16(static_cast<std::uint16_t>(extra.bytes().size()))
      .raw(r.name)
      .raw(extra.bytes());
  emit(local.bytes());
  emit(data);
  // Recorded only after header and data were written, so an entry whose write threw is not listed
  // in the directory.
  records_.push_back(std::move(r));
}

void ZipWriter::finish() {
  if (finished_) return;
  // Set before writing, so a second call does nothing, even if this one throws halfway.
  finished_ = true;
  const std::uint64_t directory_offset = position_;
  for (const CentralRecord& r : records_) {
    const bool big_uncompressed = r.uncompressed_size >= kMax32;
    const bool big_compressed = r.compressed_size >= kMax32;
    const bool big_offset = r.offset >= kMax32;
    const bool zip64 = big_uncompressed || big_compressed || big_offset;
    Out extra;
    // Unlike the local header, the directory holds only the values that overflow, in this fixed
    // order. A small entry 5 GiB into the archive gets an 8-byte record with just its offset, and
    // its sizes stay in the normal fields.
    if (zip64) {
      Out fields;
      if (big_uncompressed) fields.u64(r.uncompressed_size);
      if (big_compressed) fields.u64(r.compressed_size);
      if (big_offset) fields.u64(r.offset);
      extra.u16(kExtraZip64).u16(static_cast<std::uint16_t>(fields.bytes().size())).raw(fields.bytes());
    }
    extra.raw(timestamp_extra(r.unix_time));
    const std::uint16_t version = zip64 ? kVersionZip64 : kVersionDefault;
    Out central;
    central.u32(0x02014b50)
        .u16(kMadeByUnix | version)
        .u16(version)
        .u16(r.flags)
        .u16(r.method)
        .u16(r.dos_time)
        .u16(r.dos_date)
        .u32(r.crc32)
        .u32(big_compressed ? kMax32 : static_cast<std::uint32_t>(r.compressed_size))
        .u32(big_uncompressed ? kMax32 : static_cast<std::uint32_t>(r.uncompressed_size))
        .u16(static_cast<std::uint16_t>(r.name.size()))
        .u16(static_cast<std::uint16_t>(extra.bytes().size()))
        .u16(0)  // comment
        .u16(0)  // disk
        .u16(0)  // internal attributes
        .u32((static_cast<std::uint32_t>(S_IFREG) | (r.unix_mode & 07777)) << 16)
        .u32(big_offset ? kMax32 : static_cast<std::uint32_t>(r.offset))
        .raw(r.name)
        .raw(extra.bytes());
    emit(central.bytes());
  }
  const std::uint64_t directory_size = position_ - directory_offset;
  const std::uint64_t count = records_.size();
  Out end;
  if (count >= kMax16 || directory_size >= kMax32 || directory_offset >= kMax32) {
    const std::uint64_t zip64_end_offset = position_;
    end.u32(0x06064b50)
        .u64(44)
        .u16(kMadeByUnix | kVersionZip64)
        .u16(kVersionZip64)
        .u32(0)
        .u32(0)
        .u64(count)
        .u64(count)
        .u64(directory_size)
        .u64(directory_offset);
    // The locator: readers find it just before the end record and follow its offset to the ZIP64
    // record.
    end.u32(0x07064b50).u32(0).u64(zip64_end_offset).u32(1);
  }
  // Clamping produces the marker by itself: 70000 entries give 0xFFFF here and the true count in
  // the ZIP64 record.
  const auto count16 = static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kMax16));
  end.u32(0x06054b50)
      .u16(0)
      .u16(0)
      .u16(count16)
      .u16(count16)
      .u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(directory_size, kMax32)))
      .u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(directory_offset, kMax32)))
      .u16(0);
  emit(end.bytes());
}

}  // namespace app
