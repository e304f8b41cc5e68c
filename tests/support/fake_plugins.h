// Test doubles of the five platform plug-ins. Each records what the
// application asked for and answers with results the test scripts beforehand;
// like the real plug-ins, answers arrive on a later main-loop turn and never
// after the operation's handle was cancelled. No dialog, window or browser is
// ever opened.
#pragma once

#include <gtkmm/label.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedding/plugin_registry.h"
#include "embedding/plugins/desktop_drop.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/pdf_viewer.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"

namespace test {

class FakeDesktopDrop final : public quenlo::embedding::DesktopDrop {
 public:
  // Plays a whole drag: entered at (x, y), then dropped there with `paths`.
  void drop(std::vector<std::string> paths, double x = 10, double y = 10);
  // A drag that enters at (x, y) and leaves again.
  void drag_over_and_leave(double x = 10, double y = 10);
  void emit(const quenlo::embedding::DropEvent& event) { drop_event_.emit(event); }
};

class FakeWebViewWindow final : public quenlo::embedding::WebViewWindow {
 public:
  void load_url(const std::string& url) override;
  std::string url() const override { return url_; }
  bool is_open() const override { return open_; }
  void close() override;

  std::vector<std::string> loaded;  // every address loaded, in order

 private:
  std::string url_;
  bool open_ = true;
};

class FakeWebViewWindows final : public quenlo::embedding::WebViewWindows {
 public:
  struct Opened {
    std::string url;
    quenlo::embedding::WebViewWindowOptions options;
    std::shared_ptr<FakeWebViewWindow> window;
  };

  std::shared_ptr<quenlo::embedding::WebViewWindow> open(
      const std::string& url, const quenlo::embedding::WebViewWindowOptions& options) override;
  // Recognises the real argument convention and records what it consumed.
  bool consume_title_bar(const std::vector<std::string>& entry_point_arguments) override;

  std::vector<Opened> opened;
  std::vector<std::vector<std::string>> consumed;
};

class FakeFileSelector final : public quenlo::embedding::FileSelector {
 public:
  quenlo::embedding::Operation open_files(
      const quenlo::embedding::OpenFilesOptions& options,
      std::function<void(std::vector<quenlo::embedding::PickedFile>)> done) override;
  quenlo::embedding::Operation save_bytes(const quenlo::embedding::SaveFileOptions& options,
                                          quenlo::embedding::SharedByteBuffer bytes,
                                          std::function<void(quenlo::embedding::SaveResult)> done) override;
  quenlo::embedding::Operation read_bytes(const quenlo::embedding::PickedFile& file, std::size_t limit,
                                          std::function<void(quenlo::embedding::ReadResult)> done) override;
  quenlo::embedding::Operation read_chunks(
      const quenlo::embedding::PickedFile& file,
      std::function<void(const quenlo::embedding::ByteBuffer&)> on_chunk,
      std::function<void(std::optional<quenlo::embedding::FileError>)> done) override;

  // Scripted answers, used in order; an open with nothing scripted is a
  // cancelled dialog, a save with nothing scripted is cancelled too.
  std::deque<std::vector<quenlo::embedding::PickedFile>> picks;
  std::deque<quenlo::embedding::SaveResult> saves;
  // Reads answer by the file's uri (else its path): in order, each read takes
  // the next result; a file without scripted reads fails as not found.
  std::map<std::string, std::deque<quenlo::embedding::ReadResult>> reads;

  // What was asked.
  std::vector<quenlo::embedding::OpenFilesOptions> open_requests;
  struct SaveRequest {
    quenlo::embedding::SaveFileOptions options;
    quenlo::embedding::ByteBuffer bytes;         // a copy, for the checks
    quenlo::embedding::SharedByteBuffer shared;  // what was handed over
  };
  std::vector<SaveRequest> save_requests;
  std::vector<quenlo::embedding::PickedFile> read_requests;

 private:
  quenlo::embedding::ReadResult next_read(const quenlo::embedding::PickedFile& file);
};

class FakePdfView final : public quenlo::embedding::PdfView {
 public:
  FakePdfView(quenlo::embedding::ByteBuffer bytes, int pages, std::optional<std::string> failure);

  Gtk::Widget& widget() override { return label_; }
  bool loaded() const override { return !failure_; }
  int page_count() const override { return failure_ ? 0 : pages_; }
  double zoom() const override { return zoom_; }
  void set_zoom(double zoom) override;
  void fit_width() override { fit_ = true; }
  bool fits_width() const override { return fit_; }
  int current_page() const override { return page_; }
  void go_to_page(int index) override;

  const quenlo::embedding::ByteBuffer& bytes() const { return bytes_; }

 private:
  quenlo::embedding::ByteBuffer bytes_;
  int pages_;
  std::optional<std::string> failure_;
  Gtk::Label label_;
  double zoom_ = 1.0;
  bool fit_ = true;
  int page_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class FakePdfViewer final : public quenlo::embedding::PdfViewer {
 public:
  std::unique_ptr<quenlo::embedding::PdfView> create_view(quenlo::embedding::ByteBuffer bytes) override;

  // Every view gets this many pages, or fails with `failure` when set.
  int pages = 1;
  std::optional<std::string> failure;
  std::vector<quenlo::embedding::ByteBuffer> created;
};

class FakeUrlLauncher final : public quenlo::embedding::UrlLauncher {
 public:
  quenlo::embedding::Operation launch(const std::string& url, std::function<void(bool)> done) override;

  bool result = true;  // the answer to every launch
  std::vector<std::string> launched;
};

// A registry holding plug-ins by name, for application code that looks them
// up through PluginRegistry::find<T>.
class FakePluginRegistry final : public quenlo::embedding::PluginRegistry {
 public:
  // With all five doubles registered under their real names.
  FakePluginRegistry();

  std::unique_ptr<quenlo::embedding::PluginRegistrar> get_registrar_for_plugin(
      const std::string& name) override;
  std::shared_ptr<quenlo::embedding::Plugin> find_plugin(const std::string& name) const override;
  const std::vector<std::string>& registrar_names() const override { return names_; }

  void set(const std::string& name, std::shared_ptr<quenlo::embedding::Plugin> plugin);

  std::shared_ptr<FakeDesktopDrop> drop = std::make_shared<FakeDesktopDrop>();
  std::shared_ptr<FakeWebViewWindows> webviews = std::make_shared<FakeWebViewWindows>();
  std::shared_ptr<FakeFileSelector> files = std::make_shared<FakeFileSelector>();
  std::shared_ptr<FakePdfViewer> pdf = std::make_shared<FakePdfViewer>();
  std::shared_ptr<FakeUrlLauncher> urls = std::make_shared<FakeUrlLauncher>();

 private:
  std::map<std::string, std::shared_ptr<quenlo::embedding::Plugin>> plugins_;
  std::vector<std::string> names_;
};

}  // namespace test
