#include "app/helpers/utils/archive/document_zip.h"

#include <ctime>
#include <functional>
#include <memory>

#include "app/helpers/services/io/background_io.h"
#include "app/helpers/utils/archive/archive_text.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/utils/archive/zip_writer.h"

namespace app {
namespace {

constexpr std::uint32_t kEntryMode = 0644;
// File systems refuse longer file names, so an entry named longer could not
// be unpacked.
constexpr std::size_t kMaxEntryNameBytes = 255;

// stem + suffix + extension, the stem cut on a character boundary so the
// whole fits in kMaxEntryNameBytes; an extension too long to leave room is
// cut with the stem.
std::string fitted_entry_name(std::string stem, const std::string& suffix, std::string extension) {
  if (suffix.size() + extension.size() + 16 > kMaxEntryNameBytes) {
    stem += extension;
    extension.clear();
  }
  const std::size_t room = kMaxEntryNameBytes - suffix.size() - extension.size();
  if (stem.size() > room) {
    // A character takes at most four bytes; bytes that are no UTF-8 are cut
    // where they stand.
    std::size_t keep = room;
    while (keep > room - 3 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    if ((static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) keep = room;
    stem.resize(keep);
  }
  return stem + suffix + extension;
}

void pack(const std::vector<NamedBytes>& entries, ZipSink& sink) {
  ZipWriter writer(sink);
  std::unordered_set<std::string> used;
  const std::time_t now = std::time(nullptr);
  for (const NamedBytes& e : entries) {
    std::string name = unique_archive_entry_name(e.name, used);
    used.insert(name);
    writer.add(ZipWriterEntry{std::move(name), e.bytes.span(), kEntryMode, true, now});
  }
  writer.finish();
}

}  // namespace

std::string unique_archive_entry_name(std::string_view name, const std::unordered_set<std::string>& used) {
  std::string base = archive_text::trim(name);
  const auto slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  // A NUL would end the name early when unpacked; no control character
  // belongs in a file name.
  std::erase_if(base, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  base = archive_text::trim(base);
  // A folder path ("docs/") leaves nothing, and "." or ".." would name a
  // directory when unpacked: such entries are plain files named "file".
  if (base.empty() || base == "." || base == "..") base = "file";
  std::string stem = document_filename_stem(base);
  if (stem.empty()) stem = "file";
  const std::string extension = document_filename_extension(base);
  if (base.size() > kMaxEntryNameBytes) base = fitted_entry_name(stem, "", extension);
  if (!used.contains(base)) return base;
  for (std::size_t n = 2;; ++n) {
    std::string candidate = fitted_entry_name(stem, " (" + std::to_string(n) + ")", extension);
    if (!used.contains(candidate)) return candidate;
  }
}

Bytes zip_named_files(const std::vector<NamedBytes>& entries) {
  MemoryZipSink sink;
  pack(entries, sink);
  return sink.take();
}

Task<Bytes> zip_named_files_on_worker(std::vector<NamedBytes> entries) {
  auto held = std::make_shared<const std::vector<NamedBytes>>(std::move(entries));
  std::function<Bytes()> pack_all = [held] { return zip_named_files(*held); };
  auto packing = run_blocking(std::move(pack_all));
  Bytes zip = co_await std::move(packing);
  co_return zip;
}

void write_zip_named_files(const std::vector<NamedBytes>& entries, const std::filesystem::path& path) {
  FileZipSink sink(path);
  pack(entries, sink);
  sink.commit();
}

}  // namespace app
