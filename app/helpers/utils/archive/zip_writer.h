// Writing ZIP files: entries with UTF-8 names, a Unix mode, a modification
// time, stored or deflated; ZIP64 records where sizes, offsets or the entry
// count need them. The output goes to memory or to a file that appears under
// its final name only when complete.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"

namespace app {

class ZipWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a ZipWriter puts its bytes.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  // Throws ZipWriteError.
  virtual void write(ByteView bytes) = 0;
};

class MemoryZipSink : public ZipSink {
 public:
  void write(ByteView bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Writes to a temporary file beside the target; commit() syncs it and renames
// it into place. Without a commit the temporary file is removed, so a failed
// write never leaves a partial archive under the target's name.
class FileZipSink : public ZipSink {
 public:
  explicit FileZipSink(std::filesystem::path target);  // throws ZipWriteError
  ~FileZipSink() override;
  FileZipSink(const FileZipSink&) = delete;
  FileZipSink& operator=(const FileZipSink&) = delete;

  void write(ByteView bytes) override;
  void commit();

 private:
  std::filesystem::path target_;
  std::string temp_path_;
  int fd_ = -1;
  bool committed_ = false;
};

struct ZipWriterEntry {
  std::string name;  // UTF-8, stored as given
  ByteView bytes;
  std::uint32_t unix_mode = 0644;
  bool compress = true;  // deflate, else store
  std::time_t modified = 0;
};

class ZipWriter {
 public:
  explicit ZipWriter(ZipSink& sink) : sink_(sink) {}

  void add(const ZipWriterEntry& entry);
  // Writes the central directory; the archive is complete afterwards.
  void finish();

 private:
  struct CentralRecord {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t offset = 0;
    std::uint32_t unix_mode = 0;
    std::optional<std::uint32_t> unix_time;
  };

  void emit(const Bytes& bytes);
  void emit(ByteView bytes);

  ZipSink& sink_;
  std::uint64_t position_ = 0;
  std::vector<CentralRecord> records_;
  bool finished_ = false;
};

}  // namespace app
