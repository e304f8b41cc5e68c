/*
 * Turns the callback calls of the embedding's plug-ins into coroutine tasks and packs them into
 * the function objects that the rest of the application calls. An awaiter starts its operation in
 * await_suspend, the callback stores the result and resumes the coroutine, and await_resume hands
 * the result over. Adapters built on a PluginSource look their plug-in up at the time of a call,
 * so they may be made before it is ready. The pickers and the legal file saver go through
 * PlatformFiles instead, which must outlive them.
 */
#include "app/plugin_bridges.h"

#include <algorithm>
#include <coroutine>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/core/async/gio_async.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/utils/files/safe_file_name.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/pdf_viewer.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"

namespace app {
namespace {

namespace e = quenlo::embedding;

// Awaits one launch; the operation handle lives in the awaiting frame, so a
// destroyed frame cancels it and is never resumed.
class LaunchAwaiter {
 public:
  // Sharing ownership of the launcher keeps it alive until the launch has ended, even if the
  // registry lets go of it meanwhile.
  LaunchAwaiter(std::shared_ptr<e::UrlLauncher> launcher, std::string url)
      : launcher_(std::move(launcher)), url_(std::move(url)) {}
  bool await_ready() const noexcept { return false; }
  // The result is stored before the resume. Resuming can run the coroutine to its end and destroy
  // this awaiter, so nothing after resume() may touch a member; the other awaiters keep the same
  // order.
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = launcher_->launch(url_, [this, handle](bool launched) {
      launched_ = launched;
      handle.resume();
    });
  }
  bool await_resume() const noexcept { return launched_; }

 private:
  std::shared_ptr<e::UrlLauncher> launcher_;
  std::string url_;
  bool launched_ = false;
  // Declared last, so destroyed first: the launch is cancelled while the members its callback
  // writes to still exist.
  e::Operation operation_;
};

// The arguments come by value, because the coroutine can outlast the caller's own variables.
Task<bool> launch_with(PluginSource source, std::string url, UrlLaunchMode) {
  // `source` may be an empty function, and may return null once the runner's view is gone.
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto launcher = plugins ? plugins->find<e::UrlLauncher>(e::UrlLauncher::kName) : nullptr;
  // No launcher counts as a refused launch: the caller gets false, not an exception as from
  // file_selector().
  if (!launcher) co_return false;
  LaunchAwaiter launch(std::move(launcher), std::move(url));
  const bool launched = co_await launch;
  co_return launched;
}

// Awaits one save dialog and its write, like LaunchAwaiter.
class SaveAwaiter {
 public:
  SaveAwaiter(std::shared_ptr<e::FileSelector> selector, e::SaveFileOptions options, SharedBytes bytes)
      : selector_(std::move(selector)), options_(std::move(options)), bytes_(std::move(bytes)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    // options_ and the bytes are members, so they stay in place for as long as the dialog and the
    // write run.
    operation_ = selector_->save_bytes(options_, bytes_.holder(), [this, handle](e::SaveResult result) {
      result_ = std::move(result);
      handle.resume();
    });
  }
  // Moves the result out, so one awaiter serves one co_await. A failed save arrives in the
  // result's error and is not thrown here.
  e::SaveResult await_resume() { return std::move(result_); }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::SaveFileOptions options_;
  SharedBytes bytes_;
  e::SaveResult result_;
  e::Operation operation_;
};

// Awaits one open dialog, like LaunchAwaiter.
class OpenAwaiter {
 public:
  OpenAwaiter(std::shared_ptr<e::FileSelector> selector, e::OpenFilesOptions options)
      : selector_(std::move(selector)), options_(std::move(options)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = selector_->open_files(options_, [this, handle](std::vector<e::PickedFile> files) {
      files_ = std::move(files);
      handle.resume();
    });
  }
  std::vector<e::PickedFile> await_resume() { return std::move(files_); }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::OpenFilesOptions options_;
  std::vector<e::PickedFile> files_;
  e::Operation operation_;
};

// Awaits the reading of one picked file, like LaunchAwaiter.
class ReadAwaiter {
 public:
  ReadAwaiter(std::shared_ptr<e::FileSelector> selector, e::PickedFile file, std::size_t limit)
      : selector_(std::move(selector)), file_(std::move(file)), limit_(limit) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = selector_->read_bytes(file_, limit_, [this, handle](e::ReadResult result) {
      result_ = std::move(result);
      handle.resume();
    });
  }
  e::ReadResult await_resume() { return std::move(result_); }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::PickedFile file_;
  std::size_t limit_;
  e::ReadResult result_;
  e::Operation operation_;
};

// Awaits the chunks of one picked file to its end, or until `most` bytes
// came (the read is then cancelled), like LaunchAwaiter.
class StreamAwaiter {
 public:
  // `most` is a count at which to stop, not an error limit: the callers pass one_past(limit), so a
  // result longer than the limit shows that the file is too big.
  StreamAwaiter(std::shared_ptr<e::FileSelector> selector, e::PickedFile file, std::size_t most)
      : selector_(std::move(selector)), file_(std::move(file)), most_(most) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = selector_->read_chunks(
        file_,
        [this, handle](const e::ByteBuffer& chunk) {
          // Keeps bytes_ within most_. With most_ 11 and chunks of 8 bytes, the first adds 8 and
          // the second min(8, 11 - 8) = 3, which makes 11 and ends the read. The subtraction
          // cannot wrap, since bytes_ does not grow past most_.
          const std::size_t take = std::min(chunk.size(), most_ - bytes_.size());
          try {
            bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
          } catch (...) {
            // Called from the plug-in's C callback: a buffer that cannot
            // grow ends the read as a failure.
            error_ = e::FileError{"out_of_memory", "the file does not fit in memory"};
            bytes_.clear();
          }
          // A full buffer or a failed insert goes on to the end below; otherwise the next chunk is
          // awaited.
          if (!error_ && bytes_.size() < most_) return;
          // Enough: the rest is never read. Cancelling first keeps `done` from
          // resuming the awaiting frame a second time.
          operation_.cancel();
          handle.resume();
        },
        [this, handle](std::optional<e::FileError> error) {
          // Reached when the file ends before most_ bytes came, with no error, or when the read
          // fails.
          error_ = std::move(error);
          handle.resume();
        });
  }
  FileBytes await_resume() {
    if (error_) throw PlatformFileError(error_->type, error_->message);
    return std::move(bytes_);
  }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::PickedFile file_;
  std::size_t most_;
  FileBytes bytes_;
  std::optional<e::FileError> error_;
  e::Operation operation_;
};

// The most bytes a read bounded by `limit` takes.
std::size_t one_past(std::size_t limit) {
  // A limit of 10 gives 11. The largest value stays as it is, because adding 1 would wrap to 0 and
  // the stream would then stop at its first chunk with nothing taken.
  return limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
}

// A file picked in the plug-in's dialog.
class SelectorFile final : public PlatformFile {
 public:
  SelectorFile(std::shared_ptr<e::FileSelector> selector, e::PickedFile file)
      : selector_(std::move(selector)), file_(std::move(file)) {}
  std::string name() const override { return file_.name; }
  std::string uri() const override { return file_.uri; }
  Task<FileBytes> read_content(std::size_t limit) override { return read_whole(selector_, file_, limit); }
  Task<FileBytes> read_held(std::size_t limit) override { return read_path(file_.path, limit); }
  Task<FileBytes> read_stream(std::size_t limit) override { return read_chunks(selector_, file_, limit); }
  Task<std::optional<std::int64_t>> size() override { return query_size(file_.uri); }
  Task<FileBytes> read_at_most(std::size_t limit) override { return read_bounded(selector_, file_, limit); }

 private:
  // The readers are static and take copies of the selector and the file, so a started read does
  // not depend on this SelectorFile staying alive.
  static Task<FileBytes> read_whole(std::shared_ptr<e::FileSelector> selector, e::PickedFile file,
                                    std::size_t limit) {
    ReadAwaiter reading(std::move(selector), std::move(file), limit);
    e::ReadResult result = co_await reading;
    if (result.error) throw PlatformFileError(result.error->type, result.error->message);
    co_return std::move(result.bytes);
  }
  static Task<FileBytes> read_path(std::string path, std::size_t limit) {
    auto read = read_file_path_bytes_at_most(std::move(path), limit);
    std::optional<FileBytes> bytes = co_await std::move(read);
    // A path that gives no bytes ends as an empty result here, where read_bounded throws.
    co_return bytes.value_or(FileBytes{});
  }
  static Task<FileBytes> read_chunks(std::shared_ptr<e::FileSelector> selector, e::PickedFile file,
                                     std::size_t limit) {
    StreamAwaiter reading(std::move(selector), std::move(file), one_past(limit));
    FileBytes bytes = co_await reading;
    co_return bytes;
  }
  // A local file on a worker, else the stream cut once past the limit.
  static Task<FileBytes> read_bounded(std::shared_ptr<e::FileSelector> selector, e::PickedFile file,
                                      std::size_t limit) {
    // `file.path` is empty when the plug-in gave no local path; the content then has to come
    // through the selector.
    if (!file.path.empty()) {
      auto read = read_file_path_bytes_at_most(file.path, limit);
      std::optional<FileBytes> bytes = co_await std::move(read);
      if (!bytes) throw PlatformFileError("not_found", "the file cannot be read");
      co_return std::move(*bytes);
    }
    StreamAwaiter reading(std::move(selector), std::move(file), one_past(limit));
    FileBytes bytes = co_await reading;
    co_return bytes;
  }
  // The size the file system reports, without reading the file; none when it
  // cannot tell (no address, or the query fails).
  static Task<std::optional<std::int64_t>> query_size(std::string uri) {
    if (uri.empty()) co_return std::nullopt;
    GFile* gfile = g_file_new_for_uri(uri.c_str());
    // The frame owns the GFile across the co_await, because gfile is used again to finish the
    // query. It is released on every way out, a destroyed frame included.
    std::unique_ptr<GFile, decltype(&g_object_unref)> owner(gfile, g_object_unref);
    GioAwaiter query = gio_async([gfile](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
      g_file_query_info_async(gfile, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE,
                              G_PRIORITY_DEFAULT, cancel, done, data);
    });
    GioResult result = co_await query;
    // The null error argument drops the reason of a failure; a null info is enough to tell that
    // there is no size. The info belongs to the caller, so it is released below once the size is
    // read.
    GFileInfo* info = g_file_query_info_finish(gfile, result.get(), nullptr);
    if (!info) co_return std::nullopt;
    const auto size = static_cast<std::int64_t>(g_file_info_get_size(info));
    g_object_unref(info);
    co_return size;
  }

  std::shared_ptr<e::FileSelector> selector_;
  e::PickedFile file_;
};

// Returns a selector or throws, so callers need no null check and a missing plug-in fails before a
// dialog opens.
std::shared_ptr<e::FileSelector> file_selector(const PluginSource& source) {
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto selector = plugins ? plugins->find<e::FileSelector>(e::FileSelector::kName) : nullptr;
  if (!selector) throw PlatformException("picker_failed", "no file selector");
  return selector;
}

Task<std::vector<std::shared_ptr<PlatformFile>>> pick_with(PluginSource source, PickFilesOptions wanted) {
  auto selector = file_selector(source);
  e::OpenFilesOptions options;
  options.title = wanted.title;
  options.multiple = wanted.multiple;
  if (!wanted.extensions.empty()) {
    std::string name;
    // All extensions go into one filter whose label lists them: {"json", "csv"} gives "*.json,
    // *.csv".
    for (const auto& ext : wanted.extensions) name += (name.empty() ? "*." : ", *.") + ext;
    options.filters.push_back(e::FileFilter{name, wanted.extensions});
  }
  OpenAwaiter opening(selector, std::move(options));
  std::vector<e::PickedFile> picked = co_await opening;
  std::vector<std::shared_ptr<PlatformFile>> files;
  // Keeps the dialog's order. `selector` was copied into the awaiter above, not moved, since each
  // file needs its share too.
  for (auto& file : picked) files.push_back(std::make_shared<SelectorFile>(selector, std::move(file)));
  co_return files;
}

// The platform's save dialog; false when the user cancels it.
Task<bool> save_with_options(PluginSource source, e::SaveFileOptions options, SharedBytes bytes) {
  auto selector = file_selector(source);
  SaveAwaiter saving(std::move(selector), std::move(options), std::move(bytes));
  e::SaveResult result = co_await saving;
  // Just the message is passed on here; the reads throw PlatformFileError with the type as well.
  if (result.error) throw std::runtime_error(result.error->message);
  // With no error, a missing path means that the dialog was cancelled.
  co_return result.path.has_value();
}

Task<bool> save_with(PluginSource source, std::string suggested_name, std::string title, SharedBytes bytes) {
  e::SaveFileOptions options;
  options.title = std::move(title);
  options.suggested_name = safe_file_base_name(suggested_name);
  auto save = save_with_options(std::move(source), std::move(options), std::move(bytes));
  const bool saved = co_await std::move(save);
  co_return saved;
}

Task<bool> save_units_file(PluginSource source, std::string name, std::string title, FileBytes bytes) {
  e::SaveFileOptions options;
  options.title = std::move(title);
  options.suggested_name = safe_file_base_name(name);
  options.filters.push_back(e::FileFilter{"JSON", {"json"}});
  auto save = save_with_options(std::move(source), std::move(options), std::move(bytes));
  const bool saved = co_await std::move(save);
  co_return saved;
}

// Nothing picked and nothing read both end as no value, so the caller cannot tell them apart.
Task<std::optional<std::vector<std::uint8_t>>> pick_units_file(PluginSource source, std::string title) {
  auto pick = pick_with(
      source, PickFilesOptions{.extensions = {"json"}, .multiple = false, .title = std::move(title)});
  std::vector<std::shared_ptr<PlatformFile>> files = co_await std::move(pick);
  if (files.empty()) co_return std::nullopt;
  auto read = read_import_file(files.front());
  std::optional<PickedFileBytes> picked = co_await std::move(read);
  if (!picked) co_return std::nullopt;
  co_return std::move(picked->bytes);
}

// `files` is a plain pointer and must stay valid until the task has ended, not just until the
// dialog opens.
Task<std::optional<PickedImage>> pick_image_with(PlatformFiles* files, std::size_t max_bytes) {
  auto pick = pick_gallery_image_bytes(*files, max_bytes);
  std::optional<PickedFileBytes> picked = co_await std::move(pick);
  if (!picked) co_return std::nullopt;
  co_return PickedImage{std::move(picked->bytes), std::move(picked->filename)};
}

// Only the names and sizes first: the files are read once they pass the
// attachment limits.
Task<std::vector<PickedIssueFile>> pick_issue_files(PlatformFiles* files) {
  auto pick = files->pick(PickFilesOptions{.multiple = true, .title = pick_dialog_title({})});
  std::vector<std::shared_ptr<PlatformFile>> picked = co_await std::move(pick);
  std::vector<PickedIssueFile> out;
  for (auto& file : picked) {
    auto sizing = file->size();
    std::optional<std::int64_t> size = co_await std::move(sizing);
    // The reader holds a share of the file and the size found now, so it can still run after this
    // task is over.
    out.push_back(PickedIssueFile{file->name(), size, [file, size](std::size_t limit) {
                                    return read_platform_file_bounded(file, size, limit);
                                  }});
  }
  co_return out;
}

}  // namespace

// Both functions hold their own copy of the source. The lifecycle pointer is stored as given,
// without ownership.
PlatformFiles plugin_platform_files(PluginSource plugins, AppLifecycle* lifecycle) {
  PlatformFiles files;
  files.pick = [plugins](PickFilesOptions options) { return pick_with(plugins, std::move(options)); };
  files.save = [plugins](std::string name, std::string title, SharedBytes bytes) {
    return save_with(plugins, std::move(name), std::move(title), std::move(bytes));
  };
  files.lifecycle = lifecycle;
  return files;
}

UnitsFileAccess plugin_units_file_access(PluginSource plugins) {
  UnitsFileAccess access;
  access.save = [plugins](std::string name, std::string title, std::vector<std::uint8_t> bytes) {
    return save_units_file(plugins, std::move(name), std::move(title), std::move(bytes));
  };
  access.pick_json = [plugins](std::string title) { return pick_units_file(plugins, std::move(title)); };
  return access;
}

PdfViewFactory plugin_pdf_views(PluginSource plugins) {
  return PdfViewFactory{[plugins](std::vector<std::uint8_t> bytes) -> std::unique_ptr<e::PdfView> {
    const e::PluginRegistry* registry = plugins ? plugins() : nullptr;
    auto viewer = registry ? registry->find<e::PdfViewer>(e::PdfViewer::kName) : nullptr;
    if (!viewer) return nullptr;
    return viewer->create_view(std::move(bytes));
  }};
}

// Captures the address, not a copy, so the picker uses the functions that `files` holds at the
// time of a pick.
ImagePicker platform_image_picker(PlatformFiles& files) {
  PlatformFiles* f = &files;
  return ImagePicker{[f](std::size_t max_bytes) { return pick_image_with(f, max_bytes); }};
}

IssueFilePicker platform_issue_file_picker(PlatformFiles& files) {
  PlatformFiles* f = &files;
  return IssueFilePicker{[f] { return pick_issue_files(f); }};
}

// The title is translated at each save, so it follows the language in use at that moment.
LegalFileSaver platform_file_saver(PlatformFiles& files) {
  PlatformFiles* f = &files;
  return LegalFileSaver{[f](std::string name, SharedBytes bytes) {
    return f->save(std::move(name), tr("file_save_file_title"), std::move(bytes));
  }};
}

// Takes the registry itself rather than a PluginSource, and looks the plug-in up at once; no
// registry or no such plug-in gives false.
bool consume_desktop_webview_title_bar(const std::vector<std::string>& arguments,
                                       const e::PluginRegistry* plugins) {
  if (!plugins) return false;
  auto windows = plugins->find<e::WebViewWindows>(e::WebViewWindows::kName);
  return windows && windows->consume_title_bar(arguments);
}

UrlLauncher plugin_url_launcher(PluginSource plugins) {
  return
      [plugins](std::string url, UrlLaunchMode mode) { return launch_with(plugins, std::move(url), mode); };
}

}  // namespace app
