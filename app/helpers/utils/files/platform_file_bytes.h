// Reading the files a user hands over (file chooser, drag and drop) into
// memory, the one way every importer and the documents dialog take. A picked
// file is read through its own handle, its "file" address, the bytes held in
// memory or its local file, and as a stream, in up to five attempts with
// growing pauses; a file that cannot be read fails with
// PlatformFileReadException. Every reading stops once past its limit,
// whatever size the file reports: a device or a pipe reports none (0) and
// would otherwise be read without end.
//
// Screens reach the platform through the PlatformFiles service of the
// service locator (pick dialogs and the save dialog); tests put their own in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/utils/office/image_to_pdf.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class AppLifecycle;

using FileBytes = std::vector<std::uint8_t>;

// A failure of one way of reading; `type` names its kind (the platform's
// error domain and code, "not_found", ...), which the final message quotes.
class PlatformFileError : public std::runtime_error {
 public:
  PlatformFileError(std::string type, const std::string& message)
      : std::runtime_error(message), type_(std::move(type)) {}
  const std::string& type() const noexcept { return type_; }

 private:
  std::string type_;
};

inline constexpr const char* kFileReadFailedMessage = "Failed to read the selected file";

// One picked file. Each read throws PlatformFileError (or anything else) on
// failure and may give empty bytes. Each gives the content from its start,
// stopping once more than `limit` bytes came: at most `limit` + 1 bytes, so
// a longer result tells the file is over the limit.
class PlatformFile {
 public:
  virtual ~PlatformFile() = default;
  virtual std::string name() const = 0;
  // Its address; "" when the source gives none (drag and drop).
  virtual std::string uri() const = 0;
  // The content as the picker gives it.
  virtual Task<FileBytes> read_content(std::size_t limit) = 0;
  // The bytes it holds in memory, else its local file.
  virtual Task<FileBytes> read_held(std::size_t limit) = 0;
  // The content read as a stream of chunks.
  virtual Task<FileBytes> read_stream(std::size_t limit) = 0;
  // The size the file system reports, without reading the file; none when
  // it cannot tell. By default that of the local file behind uri().
  virtual Task<std::optional<std::int64_t>> size();
  // The content from its start, stopping once more than `limit` bytes came:
  // at most `limit` + 1 bytes, so a longer result tells the file is over the
  // limit without the rest being read. By default the local file behind
  // uri(), read on a worker. Throws PlatformFileError when it cannot be read.
  virtual Task<FileBytes> read_at_most(std::size_t limit);
};

// A file read into memory, or refused for its size before it was read
// (`too_large`, its bytes empty).
struct PickedFileBytes {
  FileBytes bytes;
  std::string filename;
  bool too_large = false;
};

struct PickFilesOptions {
  std::vector<std::string> extensions;  // without the dot; none: any file
  bool multiple = false;
  std::string title;
};

// The title of a dialog picking files of these extensions (without the
// dot), named by what is picked: files to attach (any file), a CSV to import,
// a JSON to convert, a picture.
std::string pick_dialog_title(const std::vector<std::string>& extensions);

// The platform's file dialogs.
struct PlatformFiles {
  // The picked files in the dialog's order; empty when cancelled.
  std::function<Task<std::vector<std::shared_ptr<PlatformFile>>>(PickFilesOptions)> pick;
  // Lets the user choose where to save `bytes` under the proposed name, in
  // a dialog with the title (none: the platform's own); true when written,
  // false when cancelled; throws when it cannot be written. The name is
  // proposed only as a safe base name (safe_file_name.h). The bytes are
  // written as they are shared, off the main loop.
  std::function<Task<bool>(std::string suggested_name, std::string title, SharedBytes bytes)> save;
  // Waiting for the window to be in the foreground after a native dialog;
  // none: no wait.
  AppLifecycle* lifecycle = nullptr;
};

// The bytes, at most `limit` + 1 of them (more than `limit`: the file is
// over it), or nothing when every way gave empty content. Throws
// PlatformFileReadException when no way gave content and one failed.
Task<std::optional<FileBytes>> read_platform_file_bytes(std::shared_ptr<PlatformFile> file, std::size_t limit,
                                                        Clock& clock = Clock::system());
// Non-empty bytes as read_platform_file_bytes gives them, or
// PlatformFileReadException.
Task<FileBytes> require_platform_file_bytes(std::shared_ptr<PlatformFile> file, std::size_t limit,
                                            Clock& clock = Clock::system());
// At most `limit` + 1 bytes from the start of the local file, read on a
// worker; nothing for an empty path and any read error.
Task<std::optional<FileBytes>> read_file_path_bytes_at_most(std::string path, std::size_t limit);
// The size of the local file, asked on a worker; nothing when unknown.
Task<std::optional<std::int64_t>> file_path_size(std::string path);
// A picked file that may be over `limit`, never read past it, whatever size
// it reported: when its size is known (`size`, from PlatformFile::size) it
// is read with require_platform_file_bytes (the caller has refused a larger
// one), else with read_at_most in the same five attempts, failing as
// require_platform_file_bytes does. More than `limit` bytes: the file is
// over it.
Task<FileBytes> read_platform_file_bounded(std::shared_ptr<PlatformFile> file,
                                           std::optional<std::int64_t> size, std::size_t limit,
                                           Clock& clock = Clock::system());

// Any number of files of any type; empty when cancelled. Each file's size
// is asked first: one over `max_bytes` is refused (too_large) without being
// read, the others are read whole on workers, never past the limit. The
// first file that cannot be read fails the whole pick.
Task<std::vector<PickedFileBytes>> pick_document_attachments(PlatformFiles& files, std::size_t max_bytes,
                                                             Clock& clock = Clock::system());
// The largest file an import reads (a CSV or JSON file picked or dropped):
// far beyond any real import, whose files are some megabytes, and still
// one that fits in memory with its parsed copy.
inline constexpr std::size_t kMaxImportBytes = 512u * 1024 * 1024;

// One file with one of the extensions, read on workers; nothing when
// cancelled or when it reads as nothing or zero bytes (importers stop
// quietly then). A file over `max_bytes` is refused with
// PlatformFileTooLargeError (limit `max_bytes`): by the size the file system
// reports before any byte is read, else once the reading passes it.
Task<std::optional<PickedFileBytes>> pick_single_file(PlatformFiles& files,
                                                      std::vector<std::string> extensions,
                                                      Clock& clock = Clock::system(),
                                                      std::size_t max_bytes = kMaxImportBytes);
// read_import_file for an importer: a file over the limit is told through
// `too_large`; one that cannot be read ends the import quietly. Nothing
// then.
Task<std::optional<PickedFileBytes>> read_import_file_quietly(std::shared_ptr<PlatformFile> file,
                                                              std::function<void()> too_large);
// One file with one of the extensions, picked and not read yet; null when
// cancelled. An import that reads it later (as read_import_file does) shows
// its busy mark from the moment the dialog closes.
Task<std::shared_ptr<PlatformFile>> pick_import_file(PlatformFiles& files,
                                                     std::vector<std::string> extensions,
                                                     Clock& clock = Clock::system());
// A picked or dropped file read for an import as pick_single_file reads it.
Task<std::optional<PickedFileBytes>> read_import_file(std::shared_ptr<PlatformFile> file,
                                                      Clock& clock = Clock::system(),
                                                      std::size_t max_bytes = kMaxImportBytes);
// The largest picture file the gallery pick reads: the largest the decoder
// accepts (kMaxDecodedImagePixels) stored without compression at four bytes
// a pixel, as a BMP or TIFF is, with room for its headers. A 24-megapixel
// BMP (96 MB) passes; anything larger the decoder would refuse anyway.
inline constexpr std::size_t kMaxGallerySourceBytes =
    static_cast<std::size_t>(kMaxDecodedImagePixels) * 4 + 1024 * 1024;

// One picture re-encoded as a JPEG whose longer side is at most 1024 pixels,
// named after the picked file with ".jpg" (see gallery_image_name); nothing
// when cancelled. The picked file is refused with PlatformFileTooLargeError
// (limit kMaxGallerySourceBytes) when over kMaxGallerySourceBytes: by the
// size the file system reports before any byte is read, else once the
// reading passes it. The JPEG is refused the same way (limit `max_bytes`)
// when larger than `max_bytes`. The reading and the re-encoding run on
// workers. Throws PlatformFileReadException or ImageConversionError.
Task<std::optional<PickedFileBytes>> pick_gallery_image_bytes(PlatformFiles& files, std::size_t max_bytes,
                                                              Clock& clock = Clock::system());
// The name of a picked picture: the part after the last "/" unless blank
// (then "avatar_" and the milliseconds since the epoch), its last extension
// (a "." after the first character) replaced by ".jpg".
std::string gallery_image_name(std::string_view path, std::int64_t now_ms);

// A local file (dropped on a window) as a picked file.
std::shared_ptr<PlatformFile> platform_file_from_path(std::string path);

// The service locator's PlatformFiles; throws when none is registered.
PlatformFiles& platform_files();

}  // namespace app
