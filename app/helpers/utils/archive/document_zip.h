// Packing named files into one ZIP file: the download bundles of documents
// and the support log archive.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/utils/archive/archive_types.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// One file to pack: its content, shared (packing never copies it on the
// main loop), and its name.
struct NamedBytes {
  SharedBytes bytes;
  std::string name;
};

// A name not yet in `used`: the base name of `name` without control
// characters ("file" when empty), with " (2)", " (3)", ... before its
// extension while it collides, and never over 255 bytes (the stem cut on a
// character boundary, the extension kept).
std::string unique_archive_entry_name(std::string_view name, const std::unordered_set<std::string>& used);

// A ZIP file of the entries in order: unique UTF-8 names, mode 0644, deflated,
// modified now. Throws ZipWriteError only for a name longer than ZIP allows
// (65,535 bytes).
Bytes zip_named_files(const std::vector<NamedBytes>& entries);

// The same made on a worker, the awaiting coroutine resumed on the main loop:
// a file may hold 25 MiB, too long to deflate between two frames.
Task<Bytes> zip_named_files_on_worker(std::vector<NamedBytes> entries);

// The same written to `path`, which appears only once complete. Throws
// ZipWriteError.
void write_zip_named_files(const std::vector<NamedBytes>& entries, const std::filesystem::path& path);

}  // namespace app
