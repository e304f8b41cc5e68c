// Feeds arbitrary bytes to the archive reader under every name rule, with and
// without a password, and reads every listed entry. The first byte picks the
// document name and whether a password is given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/helpers/utils/archive/document_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr const char* kNames[] = {"a.zip",    "a.tar", "backup.tar.gz", "notes.txt.gz", "dump.tbz",
                                           "dump.bz2", "a.txz", "a.xz",          "data.bin"};
  const std::uint8_t selector = data[0];
  const std::string name = kNames[(selector & 0x7F) % std::size(kNames)];
  const std::optional<std::string> password =
      (selector & 0x80) ? std::optional<std::string>(" secret") : std::nullopt;
  const app::ByteView bytes(data + 1, size - 1);

  (void)app::document_archive_kind("application/octet-stream", name, bytes);
  (void)app::zip_archive_requires_password(bytes);
  (void)app::sanitize_archive_entry_path(std::string(bytes.begin(), bytes.end()));
  try {
    for (const auto& entry : app::decode_document_archive(bytes, "", name, password)) {
      try {
        (void)entry.read_bytes();
      } catch (const app::DocumentArchiveException&) {
      }
    }
  } catch (const app::DocumentArchiveException&) {
  }
  return 0;
}
