/*
 * Turns the files a user picks into bytes in memory, with a size limit on the way. A picker
 * function opens the dialog, waits until the application is in the foreground, asks the file for
 * its size and then reads it; the read goes through several ways in repeated rounds until one
 * gives bytes. Local paths are read by jobs handed to run_blocking while the coroutine waits. A
 * capped local read may return one byte more than the limit, so callers compare the length again
 * afterwards. Cancelled picks come back as empty results, while failed reads are mostly thrown.
 */
#include "app/helpers/utils/files/platform_file_bytes.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/lifecycle/app_lifecycle.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/office/image_to_pdf.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr int kAttempts = 5;
// The pause grows with the attempt: 200, 400, 600 and 800 ms lie between the five rounds, 2
// seconds in all.
constexpr std::chrono::milliseconds kPauseStep{200};

// Throws the stored error again to find its type. The pointer must not be null, as rethrowing a
// null one is undefined, so both callers test it first. The specific types have to stay ahead of
// std::exception, or they would lose their own names.
std::string error_type(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformFileError& e) {
    return e.type();
  } catch (const PlatformFileReadException&) {
    return "PlatformFileReadException";
  } catch (const std::exception&) {
    return "error";
  } catch (...) {
    return "unknown";
  }
}

std::optional<std::string> local_path_of(const std::string& uri) {
  if (!uri.starts_with("file:")) return std::nullopt;
  GError* error = nullptr;
  gchar* path = g_filename_from_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  if (!path) return std::nullopt;
  std::string out(path);
  g_free(path);
  return out;
}

std::string read_failure(const std::string& type) {
  return std::string(kFileReadFailedMessage) + " (" + type + ")";
}

// Both references are used across a suspension, so the objects must outlive the task. Without a
// lifecycle there is nothing to wait for and it finishes at once.
Task<void> wait_for_foreground(PlatformFiles& files, Clock& clock) {
  if (!files.lifecycle) co_return;
  auto wait = await_app_resumed(*files.lifecycle, clock);
  co_await std::move(wait);
}

Task<FileBytes> read_local_at_most(std::string path, std::size_t limit) {
  auto read = read_file_path_bytes_at_most(std::move(path), limit);
  std::optional<FileBytes> bytes = co_await std::move(read);
  // A missing value means an empty path, a file that cannot be opened or a failed job. An existing
  // file of no bytes passes as an empty result.
  if (!bytes) throw PlatformFileError("not_found", "the file cannot be read");
  co_return std::move(*bytes);
}

// Gives no bytes where read_local_at_most would throw; read_by_ways takes that as nothing read and
// goes on to the next way.
Task<FileBytes> read_local_or_nothing(std::string path, std::size_t limit) {
  auto read = read_file_path_bytes_at_most(std::move(path), limit);
  std::optional<FileBytes> bytes = co_await std::move(read);
  co_return bytes ? std::move(*bytes) : FileBytes{};
}

// One way of reading a picked file. A quiet way's failure only lets the
// next one run; another's is the one told when no way gives bytes.
struct ReadWay {
  // A function and not a task, since every round needs a fresh read to await.
  std::function<Task<FileBytes>()> read;
  bool quiet = false;
};

// When bytes are present, last_error may still hold the failure of an earlier way, so bytes have
// to be looked at first.
struct ReadOutcome {
  std::optional<FileBytes> bytes;
  std::exception_ptr last_error;
};

// Each way in turn until one gives bytes, the whole round tried again after
// growing pauses.
Task<ReadOutcome> read_by_ways(std::vector<ReadWay> ways, Clock& clock) {
  ReadOutcome outcome;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) {
      auto pause = sleep_for(clock, kPauseStep * attempt);
      co_await pause;
    }
    for (const ReadWay& way : ways) {
      try {
        auto read = way.read();
        FileBytes bytes = co_await std::move(read);
        // An empty answer counts as no answer. A file that really is empty therefore goes through
        // all the rounds and ends with neither bytes nor, unless some way threw, an error.
        if (!bytes.empty()) {
          outcome.bytes = std::move(bytes);
          co_return outcome;
        }
      } catch (...) {
        // The latest loud failure replaces earlier ones, and a later empty answer does not clear
        // it.
        if (!way.quiet) outcome.last_error = std::current_exception();
      }
    }
  }
  co_return outcome;
}

// A file known by its path from the start, so every read is the same capped read. Its URI is
// empty, which is why size and read_at_most are overridden: the base versions take the path from
// the URI and would find none.
class LocalPathFile final : public PlatformFile {
 public:
  explicit LocalPathFile(std::string path) : path_(std::move(path)) {}
  std::string name() const override {
    const auto slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
  }
  std::string uri() const override { return ""; }
  Task<FileBytes> read_content(std::size_t limit) override { return read_local_at_most(path_, limit); }
  Task<FileBytes> read_held(std::size_t limit) override { return read_local_at_most(path_, limit); }
  Task<FileBytes> read_stream(std::size_t limit) override { return read_local_at_most(path_, limit); }
  Task<std::optional<std::int64_t>> size() override { return file_path_size(path_); }
  Task<FileBytes> read_at_most(std::size_t limit) override { return read_local_at_most(path_, limit); }

 private:
  std::string path_;
};

}  // namespace

// No value means that the size is unknown, not that the file is missing; callers then rely on a
// capped read.
Task<std::optional<std::int64_t>> PlatformFile::size() {
  std::optional<std::string> path = local_path_of(uri());
  if (!path) co_return std::nullopt;
  auto sizing = file_path_size(std::move(*path));
  std::optional<std::int64_t> size = co_await std::move(sizing);
  co_return size;
}

Task<FileBytes> PlatformFile::read_at_most(std::size_t limit) {
  std::optional<std::string> path = local_path_of(uri());
  if (!path) throw PlatformFileError("not_local", "the file has no local path");
  auto read = read_local_at_most(std::move(*path), limit);
  FileBytes bytes = co_await std::move(read);
  co_return bytes;
}

// Nothing is opened or checked here, so a wrong path shows only when the file is measured or read.
std::shared_ptr<PlatformFile> platform_file_from_path(std::string path) {
  return std::make_shared<LocalPathFile>(std::move(path));
}

Task<std::optional<FileBytes>> read_file_path_bytes_at_most(std::string path, std::size_t limit) {
  if (path.empty()) co_return std::nullopt;
  std::function<std::optional<FileBytes>()> job = [p = std::move(path), limit]() -> std::optional<FileBytes> {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    FileBytes bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    // One byte beyond the limit is asked for, so that a caller can tell a full file from one too
    // large: with a limit of 10, a file of 12 bytes gives 11. At the largest size_t the addition
    // would wrap to 0 and read nothing, so there it is left out.
    const std::size_t wanted = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    while (bytes.size() < wanted && in) {
      const std::size_t at = bytes.size();
      // The buffer grows by a chunk and shrinks to what arrived: 150000 bytes come as 65536, 65536
      // and 18928. The short last read also sets the stream's fail state, which ends the loop.
      bytes.resize(at + std::min(kChunk, wanted - at));
      in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(bytes.size() - at));
      bytes.resize(at + static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file sets only the end and fail bits; the bad bit alone marks a real
    // read error, after which the partial bytes are dropped.
    if (in.bad()) return std::nullopt;
    return bytes;
  };
  try {
    auto read = run_blocking<std::optional<FileBytes>>(std::move(job));
    std::optional<FileBytes> bytes = co_await std::move(read);
    co_return bytes;
  } catch (...) {
    co_return std::nullopt;
  }
}

Task<std::optional<std::int64_t>> file_path_size(std::string path) {
  if (path.empty()) co_return std::nullopt;
  std::function<std::optional<std::int64_t>()> job = [p = std::move(path)]() -> std::optional<std::int64_t> {
    std::error_code error;
    // Directories, devices and missing paths give no size. The error_code overloads report trouble
    // without throwing.
    if (!std::filesystem::is_regular_file(p, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(p, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
  };
  try {
    auto sizing = run_blocking<std::optional<std::int64_t>>(std::move(job));
    std::optional<std::int64_t> size = co_await std::move(sizing);
    co_return size;
  } catch (...) {
    co_return std::nullopt;
  }
}

Task<std::optional<FileBytes>> read_platform_file_bytes(std::shared_ptr<PlatformFile> file, std::size_t limit,
                                                        Clock& clock) {
  // The ways run in this order in each round. Each lambda holds its own shared pointer, so the
  // file lives until the last attempt is over.
  std::vector<ReadWay> ways;
  ways.push_back({[file, limit] { return file->read_content(limit); }});
  // Failures of this way only let the next one run.
  ways.push_back(ReadWay{
      .read = [file, limit] { return read_local_or_nothing(local_path_of(file->uri()).value_or(""), limit); },
      .quiet = true});
  ways.push_back({[file, limit] { return file->read_held(limit); }});
  ways.push_back({[file, limit] { return file->read_stream(limit); }});
  auto read = read_by_ways(std::move(ways), clock);
  ReadOutcome outcome = co_await std::move(read);
  if (outcome.bytes) co_return std::move(outcome.bytes);
  // No bytes and no error mean that every way came back empty or failed quietly, which is told
  // apart from a failure by the missing value.
  if (!outcome.last_error) co_return std::nullopt;
  throw PlatformFileReadException(read_failure(error_type(outcome.last_error)));
}

Task<FileBytes> require_platform_file_bytes(std::shared_ptr<PlatformFile> file, std::size_t limit,
                                            Clock& clock) {
  auto read = read_platform_file_bytes(std::move(file), limit, clock);
  std::optional<FileBytes> bytes = co_await std::move(read);
  // For callers that cannot go on without content, nothing read is a failure as well.
  if (!bytes || bytes->empty()) throw PlatformFileReadException(kFileReadFailedMessage);
  co_return std::move(*bytes);
}

std::string pick_dialog_title(const std::vector<std::string>& extensions) {
  const auto picks = [&extensions](std::string_view ext) {
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
  };
  // The order decides when several kinds are accepted: a list with both csv and json gets the CSV
  // title. Extensions are compared exactly, in lower case and without a dot, so "jpeg" alone gets
  // the general title.
  if (extensions.empty()) return tr("file_pick_attach_title");
  if (picks("csv")) return tr("file_pick_csv_title");
  if (picks("json")) return tr("file_pick_json_title");
  if (picks("jpg") || picks("png")) return tr("file_pick_picture_title");
  return tr("file_pick_title");
}

Task<std::vector<PickedFileBytes>> pick_document_attachments(PlatformFiles& files, std::size_t max_bytes,
                                                             Clock& clock) {
  auto pick =
      files.pick(PickFilesOptions{.extensions = {}, .multiple = true, .title = pick_dialog_title({})});
  std::vector<std::shared_ptr<PlatformFile>> picked = co_await std::move(pick);
  std::vector<PickedFileBytes> out;
  // A cancelled dialog returns before the wait, as there is nothing to read.
  if (picked.empty()) co_return out;
  auto foreground = wait_for_foreground(files, clock);
  co_await std::move(foreground);
  for (auto& file : picked) {
    std::string name = file->name();
    // A file over the limit is refused by its size, before a byte of it is
    // read: a disc image picked by mistake never reaches memory.
    auto sizing = file->size();
    const std::optional<std::int64_t> size = co_await std::move(sizing);
    if (size && *size > static_cast<std::int64_t>(max_bytes)) {
      // A file over the limit keeps its place in the result, with its name, no bytes and the last
      // field true, and the other files are still read. An unreadable or empty file instead throws
      // and ends the whole pick.
      out.push_back(PickedFileBytes{{}, std::move(name), true});
      continue;
    }
    auto read = read_platform_file_bounded(file, size, max_bytes, clock);
    FileBytes bytes = co_await std::move(read);
    // Catches a file whose size was unknown or that grew after it was measured.
    if (bytes.size() > max_bytes) {
      out.push_back(PickedFileBytes{{}, std::move(name), true});
      continue;
    }
    if (bytes.empty()) throw PlatformFileReadException(kFileReadFailedMessage);
    out.push_back(PickedFileBytes{std::move(bytes), std::move(name)});
  }
  co_return out;
}

Task<std::optional<PickedFileBytes>> read_import_file(std::shared_ptr<PlatformFile> file, Clock& clock,
                                                      std::size_t max_bytes) {
  // The name is taken now because the pointer is moved into the read further down.
  std::string name = file->name();
  // A file over the limit is refused by its size before a byte of it is
  // read; one whose size cannot be told (or lies) once the reading passes
  // the limit.
  auto sizing = file->size();
  const std::optional<std::int64_t> size = co_await std::move(sizing);
  // A file of exactly max_bytes is accepted.
  if (size && *size > static_cast<std::int64_t>(max_bytes)) throw PlatformFileTooLargeError(max_bytes);
  auto read = read_platform_file_bytes(std::move(file), max_bytes, clock);
  std::optional<FileBytes> bytes = co_await std::move(read);
  // An empty file is no error here and looks like no file at all; a read that failed with an error
  // has already thrown.
  if (!bytes || bytes->empty()) co_return std::nullopt;
  if (bytes->size() > max_bytes) throw PlatformFileTooLargeError(max_bytes);
  co_return PickedFileBytes{std::move(*bytes), std::move(name)};
}

Task<std::optional<PickedFileBytes>> read_import_file_quietly(std::shared_ptr<PlatformFile> file,
                                                              std::function<void()> too_large) {
  try {
    auto read = read_import_file(std::move(file));
    std::optional<PickedFileBytes> picked = co_await std::move(read);
    co_return picked;
  } catch (const PlatformFileTooLargeError&) {
    // The callback is optional. Too large is the one failure the caller hears of; all others look
    // the same as an empty file.
    if (too_large) too_large();
  } catch (...) {
    // A file that cannot be read ends the import without a message.
  }
  co_return std::nullopt;
}

Task<std::shared_ptr<PlatformFile>> pick_import_file(PlatformFiles& files,
                                                     std::vector<std::string> extensions, Clock& clock) {
  // The title has to be worked out before the extensions are moved into the options.
  std::string title = pick_dialog_title(extensions);
  auto pick = files.pick(
      PickFilesOptions{.extensions = std::move(extensions), .multiple = false, .title = std::move(title)});
  std::vector<std::shared_ptr<PlatformFile>> picked = co_await std::move(pick);
  if (picked.empty()) co_return nullptr;
  // The wait is done here, so a caller can start reading as soon as it has the file.
  auto foreground = wait_for_foreground(files, clock);
  co_await std::move(foreground);
  co_return picked.front();
}

Task<std::optional<PickedFileBytes>> pick_single_file(PlatformFiles& files,
                                                      std::vector<std::string> extensions, Clock& clock,
                                                      std::size_t max_bytes) {
  auto pick = pick_import_file(files, std::move(extensions), clock);
  std::shared_ptr<PlatformFile> picked = co_await std::move(pick);
  // No value stands for a cancelled dialog and, from the read below, for an empty file. A file
  // that is too large or unreadable throws.
  if (!picked) co_return std::nullopt;
  auto read = read_import_file(std::move(picked), clock, max_bytes);
  std::optional<PickedFileBytes> bytes = co_await std::move(read);
  co_return bytes;
}

Task<FileBytes> read_platform_file_bounded(std::shared_ptr<PlatformFile> file,
                                           std::optional<std::int64_t> size, std::size_t limit,
                                           Clock& clock) {
  // The size is not compared with the limit here; a caller that knows it must already have refused
  // a larger file. Its presence only selects the full set of ways over the single capped one.
  if (size) {
    auto read = require_platform_file_bytes(std::move(file), limit, clock);
    FileBytes bytes = co_await std::move(read);
    co_return bytes;
  }
  // No size to refuse it by: every attempt is a capped read, retried as
  // any other reading of a picked file.
  std::vector<ReadWay> ways;
  ways.push_back({[file, limit] { return file->read_at_most(limit); }});
  auto read = read_by_ways(std::move(ways), clock);
  ReadOutcome outcome = co_await std::move(read);
  if (outcome.bytes) co_return std::move(*outcome.bytes);
  // Without a stored error every attempt came back empty, so the message carries no type.
  throw PlatformFileReadException(outcome.last_error ? read_failure(error_type(outcome.last_error))
                                                     : kFileReadFailedMessage);
}

std::string gallery_image_name(std::string_view path, std::int64_t now_ms) {
  const auto slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The blank name gets its extension here only for it to be cut and added again below, like any
  // other.
  if (text::trim(name).empty()) name = "avatar_" + std::to_string(now_ms) + ".jpg";
  const auto dot = name.rfind('.');
  // Only the last extension goes: "photo.png" gives "photo.jpg" and "a.tar.gz" gives "a.tar.jpg".
  // A dot in first place is part of the name, so ".png" becomes ".png.jpg".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".jpg";
}

Task<std::optional<PickedFileBytes>> pick_gallery_image_bytes(PlatformFiles& files, std::size_t max_bytes,
                                                              Clock& clock) {
  std::vector<std::string> pictures = {"jpg", "jpeg", "png", "gif", "webp", "bmp", "tif", "tiff"};
  std::string title = pick_dialog_title(pictures);
  auto pick = files.pick(
      PickFilesOptions{.extensions = std::move(pictures), .multiple = false, .title = std::move(title)});
  std::vector<std::shared_ptr<PlatformFile>> picked = co_await std::move(pick);
  if (picked.empty()) co_return std::nullopt;
  auto foreground = wait_for_foreground(files, clock);
  co_await std::move(foreground);
  std::shared_ptr<PlatformFile> file = picked.front();
  // Kept before the read because the final name is built from it after the encoding.
  const std::string picked_name = file->name();
  // The limit is that of what is uploaded, the re-encoded JPEG: a camera
  // photo of 12 MB becomes some 200 KB. The picked file only has to be one
  // worth decoding, and a larger one is refused before a byte of it is read.
  auto sizing = file->size();
  const std::optional<std::int64_t> size = co_await std::move(sizing);
  if (size && *size > static_cast<std::int64_t>(kMaxGallerySourceBytes))
    throw PlatformFileTooLargeError(kMaxGallerySourceBytes);
  auto read = read_platform_file_bounded(file, size, kMaxGallerySourceBytes, clock);
  FileBytes raw = co_await std::move(read);
  // A source of unknown size was read up to one byte past the limit, and this is where it is
  // refused.
  if (raw.size() > kMaxGallerySourceBytes) throw PlatformFileTooLargeError(kMaxGallerySourceBytes);
  auto encode = normalize_image_bytes_for_pdf(std::move(raw), kGalleryImageLongestSide);
  FileBytes jpeg = co_await std::move(encode);
  // Only now is the caller's own limit applied, since the length of the JPEG is not known before
  // the encoding.
  if (jpeg.size() > max_bytes) throw PlatformFileTooLargeError(max_bytes);
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
  co_return PickedFileBytes{std::move(jpeg), gallery_image_name(picked_name, now_ms)};
}

PlatformFiles& platform_files() {
  // Looked up on each call; no reference is kept here.
  return ServiceLocator::instance().get<PlatformFiles>();
}

}  // namespace app
