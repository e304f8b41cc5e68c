// Listing the files of an archive document for the preview: ZIP (plain or
// password-protected), TAR, and GZip, BZip2 and XZ streams. Everything works
// in memory on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"

namespace app {

enum class DocumentArchiveKind { zip, tar, gzip, bzip2, xz, seven_z };

// The one failure of the archive reader; `key` is a translation key.
class DocumentArchiveException : public std::runtime_error {
 public:
  explicit DocumentArchiveException(std::string key) : std::runtime_error(key), key_(std::move(key)) {}
  const std::string& key() const noexcept { return key_; }

 private:
  std::string key_;
};

namespace archive_keys {
inline constexpr std::string_view kEmpty = "ws_document_preview_archive_empty";
inline constexpr std::string_view kFailed = "ws_document_preview_archive_failed";
inline constexpr std::string_view kUnsupportedFormat = "ws_document_preview_archive_unsupported_format";
inline constexpr std::string_view kPasswordRequired = "ws_document_preview_archive_password_required";
inline constexpr std::string_view kPasswordWrong = "ws_document_preview_archive_password_wrong";
}  // namespace archive_keys

// One file of an archive. Copies share the content and may be read from any
// thread at once: the first read decodes under the entry's lock, later and
// waiting reads get those same bytes.
class DocumentArchiveEntry {
 public:
  using Content = std::shared_ptr<const Bytes>;
  // Decodes the content on first use; throws DocumentArchiveException.
  using Decoder = std::function<Content()>;

  DocumentArchiveEntry(std::string path, std::uint64_t size, Content content);
  DocumentArchiveEntry(std::string path, std::uint64_t size, Decoder decoder);

  const std::string& path() const noexcept { return path_; }
  std::uint64_t size() const noexcept { return size_; }
  // The text after the last "/" of the path.
  std::string name() const;

  // The entry's content; every call gives the same bytes. For entries decoded
  // lazily, a decoding error (or content past the limits) throws
  // DocumentArchiveException with "ws_document_preview_archive_failed".
  Content read_bytes() const;

 private:
  // Shared by every copy. `content` and `decoder` are read and written only
  // with `mutex` held, so no read can use a decoder another one clears.
  struct State {
    std::mutex mutex;
    Content content;
    Decoder decoder;
  };
  std::string path_;
  std::uint64_t size_ = 0;
  std::shared_ptr<State> state_;
};

// The sorted files of the archive. Throws DocumentArchiveException.
std::vector<DocumentArchiveEntry> decode_document_archive(
    std::shared_ptr<const Bytes> bytes, std::string_view content_type, std::string_view file_name,
    const std::optional<std::string>& password = std::nullopt);
// The same for bytes the caller keeps; they are copied only when entries
// decode lazily (plain ZIP and TAR archives).
std::vector<DocumentArchiveEntry> decode_document_archive(
    ByteView bytes, std::string_view content_type, std::string_view file_name,
    const std::optional<std::string>& password = std::nullopt);

// The kind by leading bytes, then by name, then by content type.
std::optional<DocumentArchiveKind> document_archive_kind(std::string_view content_type,
                                                         std::string_view file_name, ByteView bytes = {});

// The archive extension of a name ("tar.gz", "zip", ...; empty without one).
std::string document_archive_extension(std::string_view file_name);

// The safe relative path of an entry name, or none when it must not be listed.
std::optional<std::string> sanitize_archive_entry_path(std::string_view name);

// True when an entry of the ZIP archive is marked encrypted.
bool zip_archive_requires_password(ByteView bytes);

}  // namespace app
