#include "app/plugin_bridges.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/core/async/gio_async.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"

namespace app {
namespace {

namespace e = quenlo::embedding;

// Awaits one launch; the operation handle lives in the awaiting frame, so a
// destroyed frame cancels it and is never resumed.
class LaunchAwaiter {
 public:
  LaunchAwaiter(std::shared_ptr<e::UrlLauncher> launcher, std::string url)
      : launcher_(std::move(launcher)), url_(std::move(url)) {}
  bool await_ready() const noexcept { return false; }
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
  e::Operation operation_;
};

Task<bool> launch_with(PluginSource source, std::string url, UrlLaunchMode) {
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto launcher = plugins ? plugins->find<e::UrlLauncher>(e::UrlLauncher::kName) : nullptr;
  if (!launcher) co_return false;
  LaunchAwaiter launch(std::move(launcher), std::move(url));
  const bool launched = co_await launch;
  co_return launched;
}

// Awaits one save dialog and its write, like LaunchAwaiter.
class SaveAwaiter {
 public:
  SaveAwaiter(std::shared_ptr<e::FileSelector> selector, e::SaveFileOptions options, e::ByteBuffer bytes)
      : selector_(std::move(selector)), options_(std::move(options)), bytes_(std::move(bytes)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = selector_->save_bytes(options_, std::move(bytes_), [this, handle](e::SaveResult result) {
      result_ = std::move(result);
      handle.resume();
    });
  }
  e::SaveResult await_resume() { return std::move(result_); }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::SaveFileOptions options_;
  e::ByteBuffer bytes_;
  e::SaveResult result_;
  e::Operation operation_;
};

Task<bool> save_with(PluginSource source, std::string suggested_name, std::vector<std::uint8_t> bytes) {
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto selector = plugins ? plugins->find<e::FileSelector>(e::FileSelector::kName) : nullptr;
  if (!selector) throw std::runtime_error("no file selector");
  e::SaveFileOptions options;
  options.suggested_name = std::move(suggested_name);
  SaveAwaiter saving(std::move(selector), std::move(options), std::move(bytes));
  e::SaveResult result = co_await saving;
  if (result.error) throw std::runtime_error(result.error->message);
  co_return result.path.has_value();
}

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
  ReadAwaiter(std::shared_ptr<e::FileSelector> selector, e::PickedFile file)
      : selector_(std::move(selector)), file_(std::move(file)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = selector_->read_bytes(file_, [this, handle](e::ReadResult result) {
      result_ = std::move(result);
      handle.resume();
    });
  }
  e::ReadResult await_resume() { return std::move(result_); }

 private:
  std::shared_ptr<e::FileSelector> selector_;
  e::PickedFile file_;
  e::ReadResult result_;
  e::Operation operation_;
};

Task<std::optional<PickedImage>> pick_image_with(PluginSource source) {
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto selector = plugins ? plugins->find<e::FileSelector>(e::FileSelector::kName) : nullptr;
  if (!selector) throw std::runtime_error("no file selector");
  e::OpenFilesOptions options;
  options.filters.push_back(e::FileFilter{"Images", {"jpg", "jpeg", "png", "gif", "webp"}});
  OpenAwaiter opening(selector, std::move(options));
  std::vector<e::PickedFile> files = co_await opening;
  if (files.empty()) co_return std::nullopt;
  e::PickedFile file = std::move(files.front());
  std::string name = file.name;
  ReadAwaiter reading(std::move(selector), std::move(file));
  e::ReadResult result = co_await reading;
  if (result.error) throw std::runtime_error(result.error->message);
  co_return PickedImage{std::vector<std::uint8_t>(result.bytes.begin(), result.bytes.end()), std::move(name)};
}

Task<std::vector<std::uint8_t>> read_picked_file(std::shared_ptr<e::FileSelector> selector,
                                                 e::PickedFile file) {
  ReadAwaiter reading(std::move(selector), std::move(file));
  e::ReadResult read = co_await reading;
  if (read.error) throw std::runtime_error(read.error->message);
  co_return std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end());
}

// The size the file system reports, without reading the file; none when it
// cannot tell.
Task<std::optional<std::int64_t>> picked_file_size(e::PickedFile file) {
  GFile* gfile =
      file.path.empty() ? g_file_new_for_uri(file.uri.c_str()) : g_file_new_for_path(file.path.c_str());
  std::unique_ptr<GFile, decltype(&g_object_unref)> owner(gfile, g_object_unref);
  GioAwaiter query = gio_async([gfile](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
    g_file_query_info_async(gfile, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT,
                            cancel, done, data);
  });
  GioResult result = co_await query;
  GFileInfo* info = g_file_query_info_finish(gfile, result.get(), nullptr);
  if (!info) co_return std::nullopt;
  const auto size = static_cast<std::int64_t>(g_file_info_get_size(info));
  g_object_unref(info);
  co_return size;
}

Task<std::vector<PickedIssueFile>> pick_issue_files(PluginSource source) {
  const e::PluginRegistry* plugins = source ? source() : nullptr;
  auto selector = plugins ? plugins->find<e::FileSelector>(e::FileSelector::kName) : nullptr;
  if (!selector) throw std::runtime_error("no file selector");
  e::OpenFilesOptions options;
  options.multiple = true;
  OpenAwaiter opening(selector, std::move(options));
  std::vector<e::PickedFile> picked = co_await opening;
  std::vector<PickedIssueFile> files;
  for (auto& file : picked) {
    auto sizing = picked_file_size(file);
    std::optional<std::int64_t> size = co_await std::move(sizing);
    std::string name = file.name;
    files.push_back(PickedIssueFile{std::move(name), size,
                                    [selector, file] { return read_picked_file(selector, file); }});
  }
  co_return files;
}

}  // namespace

ImagePicker plugin_image_picker(PluginSource plugins) {
  return ImagePicker{[plugins] { return pick_image_with(plugins); }};
}

IssueFilePicker plugin_issue_file_picker(PluginSource plugins) {
  return IssueFilePicker{[plugins] { return pick_issue_files(plugins); }};
}

LegalFileSaver plugin_file_saver(PluginSource plugins) {
  return LegalFileSaver{[plugins](std::string name, std::vector<std::uint8_t> bytes) {
    return save_with(plugins, std::move(name), std::move(bytes));
  }};
}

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
