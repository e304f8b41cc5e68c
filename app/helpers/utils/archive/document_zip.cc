#include "app/helpers/utils/archive/document_zip.h"

#include <ctime>

#include "app/helpers/utils/archive/archive_text.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/utils/archive/zip_writer.h"

namespace app {
namespace {

constexpr std::uint32_t kEntryMode = 0644;

void pack(const std::vector<NamedBytes>& entries, ZipSink& sink) {
  ZipWriter writer(sink);
  std::unordered_set<std::string> used;
  const std::time_t now = std::time(nullptr);
  for (const NamedBytes& e : entries) {
    std::string name = unique_archive_entry_name(e.name, used);
    used.insert(name);
    writer.add(ZipWriterEntry{std::move(name), e.bytes, kEntryMode, true, now});
  }
  writer.finish();
}

}  // namespace

std::string unique_archive_entry_name(std::string_view name, const std::unordered_set<std::string>& used) {
  std::string base = archive_text::trim(name);
  const auto slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  // A folder path ("docs/") leaves nothing, and "." or ".." would name a
  // directory when unpacked: such entries are plain files named "file".
  if (base.empty() || base == "." || base == "..") base = "file";
  if (!used.contains(base)) return base;
  std::string stem = document_filename_stem(base);
  if (stem.empty()) stem = "file";
  const std::string extension = document_filename_extension(base);
  for (std::size_t n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!used.contains(candidate)) return candidate;
  }
}

Bytes zip_named_files(const std::vector<NamedBytes>& entries) {
  MemoryZipSink sink;
  pack(entries, sink);
  return sink.take();
}

void write_zip_named_files(const std::vector<NamedBytes>& entries, const std::filesystem::path& path) {
  FileZipSink sink(path);
  pack(entries, sink);
  sink.commit();
}

}  // namespace app
