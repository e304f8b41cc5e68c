/*
 * Stands in for the desktop plug-ins: each fake records what it was asked and answers from results
 * the test has set beforehand. File and launch requests return an operation handle, and their
 * results come through complete_later or a step posted to the main loop. FakePluginRegistry hands
 * the fakes out by plug-in name, so a test can script one and the code under test finds the same
 * object.
 */
#include "tests/support/fake_plugins.h"

#include <stdexcept>

namespace test {

using namespace quenlo::embedding;

// A real drag enters before it drops, so both events are sent, with the paths only on the second.
void FakeDesktopDrop::drop(std::vector<std::string> paths, double x, double y) {
  emit(DropEvent{DropEvent::Kind::kEntered, x, y, {}});
  emit(DropEvent{DropEvent::Kind::kDropped, x, y, std::move(paths)});
}

void FakeDesktopDrop::drag_over_and_leave(double x, double y) {
  emit(DropEvent{DropEvent::Kind::kEntered, x, y, {}});
  emit(DropEvent{DropEvent::Kind::kExited, x, y, {}});
}

// A closed window ignores the request: nothing is recorded and no signal goes out.
void FakeWebViewWindow::load_url(const std::string& url) {
  if (!open_) return;
  loaded.push_back(url);
  url_ = url;
  url_changed_.emit(url);
}

void FakeWebViewWindow::close() {
  if (!open_) return;
  // Cleared before the signal, so a listener that calls close() again returns at once and the
  // signal is sent once.
  open_ = false;
  closed_.emit();
}

std::shared_ptr<WebViewWindow> FakeWebViewWindows::open(const std::string& url,
                                                        const WebViewWindowOptions& options) {
  auto window = std::make_shared<FakeWebViewWindow>();
  // Loaded before the caller has the window, so a listener connected afterwards does not hear of
  // this first address.
  window->load_url(url);
  opened.push_back(Opened{url, options, window});
  return window;
}

bool FakeWebViewWindows::consume_title_bar(const std::vector<std::string>& entry_point_arguments) {
  if (!parse_webview_window_arguments(entry_point_arguments)) return false;
  consumed.push_back(entry_point_arguments);
  return true;
}

Operation FakeFileSelector::open_files(const OpenFilesOptions& options,
                                       std::function<void(std::vector<PickedFile>)> done) {
  open_requests.push_back(options);
  auto op = make_pending<std::vector<PickedFile>>(std::move(done));
  std::vector<PickedFile> result;
  // With no pick queued the result stays empty.
  if (!picks.empty()) {
    result = std::move(picks.front());
    picks.pop_front();
  }
  // A single-file request gets at most the first of the queued files.
  if (!options.multiple && result.size() > 1) result.resize(1);
  complete_later(op.pending, std::move(result));
  return std::move(op.handle);
}

Operation FakeFileSelector::save_bytes(const SaveFileOptions& options, SharedByteBuffer bytes,
                                       std::function<void(SaveResult)> done) {
  // Keeps a copy of the bytes beside the shared buffer, so the contents at the time of the call
  // stay known; a null buffer is recorded as empty.
  save_requests.push_back(SaveRequest{options, bytes ? *bytes : ByteBuffer{}, bytes});
  auto op = make_pending<SaveResult>(std::move(done));
  SaveResult result;
  if (!saves.empty()) {
    result = std::move(saves.front());
    saves.pop_front();
  }
  complete_later(op.pending, std::move(result));
  return std::move(op.handle);
}

ReadResult FakeFileSelector::next_read(const PickedFile& file) {
  read_requests.push_back(file);
  // Results are queued under the file's URI, or under its path when it has none. Each read uses up
  // one, and an unknown file or an empty queue gives the not-found error.
  auto it = reads.find(file.uri.empty() ? file.path : file.uri);
  if (it == reads.end() || it->second.empty()) {
    return ReadResult{{}, FileError{"g-io-error-quark:not-found", "No such file or directory"}};
  }
  ReadResult result = std::move(it->second.front());
  it->second.pop_front();
  return result;
}

Operation FakeFileSelector::read_bytes(const PickedFile& file, std::size_t limit,
                                       std::function<void(ReadResult)> done) {
  auto op = make_pending<ReadResult>(std::move(done));
  ReadResult read = next_read(file);
  // Leaves one byte beyond the limit as the sign of a file that is too large: with a limit of 10,
  // 25 bytes are cut to 11.
  if (read.bytes.size() > limit) read.bytes.resize(limit + 1);
  complete_later(op.pending, std::move(read));
  return std::move(op.handle);
}

Operation FakeFileSelector::read_chunks(const PickedFile& file,
                                        std::function<void(const ByteBuffer&)> on_chunk,
                                        std::function<void(std::optional<FileError>)> done) {
  auto op = make_pending<std::optional<FileError>>(std::move(done));
  ReadResult read = next_read(file);
  auto pending = op.pending;
  post_to_main_loop([pending, on_chunk = std::move(on_chunk), read = std::move(read)] {
    if (!pending->active()) return;
    // Two chunks when there is enough to split, as a stream would give.
    const std::size_t half = read.bytes.size() / 2;
    // Five bytes come as chunks of 2 and 3, a single byte as one chunk, and an empty file as none.
    if (half > 0)
      on_chunk(ByteBuffer(read.bytes.begin(), read.bytes.begin() + static_cast<std::ptrdiff_t>(half)));
    // The first chunk's callback may have cancelled the operation, so this is asked again.
    if (!pending->active()) return;
    if (read.bytes.size() > half)
      on_chunk(ByteBuffer(read.bytes.begin() + static_cast<std::ptrdiff_t>(half), read.bytes.end()));
    pending->complete(read.error);
  });
  return std::move(op.handle);
}

FakePdfView::FakePdfView(ByteBuffer bytes, int pages, std::optional<std::string> failure)
    : bytes_(std::move(bytes)), pages_(pages), failure_(std::move(failure)), label_("PDF") {
  if (failure_) {
    // Posted so that the owner can connect to the signal first; the weak flag skips the call if
    // the view is gone by then.
    post_to_main_loop([alive = std::weak_ptr<bool>(alive_), this, error = *failure_] {
      if (alive.lock()) load_failed_.emit(error);
    });
  }
}

void FakePdfView::set_zoom(double zoom) {
  // Choosing a zoom by hand ends fitting, even when the value is clamped.
  fit_ = false;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void FakePdfView::go_to_page(int index) {
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (page_count() > 0) page_ = std::clamp(index, 0, page_count() - 1);
}

std::unique_ptr<PdfView> FakePdfViewer::create_view(ByteBuffer bytes) {
  // Records a copy, as the bytes themselves are moved into the view on the next line.
  created.push_back(bytes);
  return std::make_unique<FakePdfView>(std::move(bytes), pages, failure);
}

Operation FakeUrlLauncher::launch(const std::string& url, std::function<void(bool)> done) {
  launched.push_back(url);
  auto op = make_pending<bool>(std::move(done));
  complete_later(op.pending, result);
  return std::move(op.handle);
}

FakePluginRegistry::FakePluginRegistry() {
  set(DesktopDrop::kName, drop);
  set(WebViewWindows::kName, webviews);
  set(FileSelector::kName, files);
  set(PdfViewer::kName, pdf);
  set(UrlLauncher::kName, urls);
}

std::unique_ptr<PluginRegistrar> FakePluginRegistry::get_registrar_for_plugin(const std::string&) {
  throw std::logic_error("the fake registry only serves look-ups; plug-ins are set with set()");
}

std::shared_ptr<Plugin> FakePluginRegistry::find_plugin(const std::string& name) const {
  auto it = plugins_.find(name);
  return it == plugins_.end() ? nullptr : it->second;
}

void FakePluginRegistry::set(const std::string& name, std::shared_ptr<Plugin> plugin) {
  // The name is listed only the first time, so replacing a plug-in keeps its place and adds no
  // duplicate.
  if (!plugins_.count(name)) names_.push_back(name);
  plugins_[name] = std::move(plugin);
}

}  // namespace test
