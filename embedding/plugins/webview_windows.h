// Secondary web-view windows: top-level WebKitGTK windows that show a web page
// beside the main window. A process can also be started as one such window
// alone: its entry-point arguments are then "--webview-window", the address
// and optionally the title, and the application's entry hands them to
// `consume_title_bar` before anything else.
#pragma once

#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedding/export.h"
#include "embedding/plugin_registry.h"

namespace quenlo::embedding {

inline constexpr const char* kWebViewWindowArgument = "--webview-window";

struct WebViewWindowRequest {
  std::string url;
  std::string title;
};

// The entry-point arguments that start a process as one web-view window.
QUENLO_EMBEDDING_EXPORT std::vector<std::string> webview_window_arguments(
    const WebViewWindowRequest& request);

// The request carried by entry-point arguments, or nothing when they are not
// those of a web-view window process. Arguments that carry the marker but no
// usable address give a request with an empty url.
QUENLO_EMBEDDING_EXPORT std::optional<WebViewWindowRequest> parse_webview_window_arguments(
    const std::vector<std::string>& arguments);

struct WebViewWindowOptions {
  std::string title;  // empty: the page's own title is shown
  int width = 1024;
  int height = 768;
};

// One open window. The plug-in keeps it until it is closed; a handle that
// outlives the window sees `is_open()` false and ignores further calls.
class QUENLO_EMBEDDING_EXPORT WebViewWindow {
 public:
  virtual ~WebViewWindow() = default;
  virtual void load_url(const std::string& url) = 0;
  // The address shown now (after redirects), empty before the first load.
  virtual std::string url() const = 0;
  virtual bool is_open() const = 0;
  virtual void close() = 0;

  // The page's address changed (navigation, redirect).
  sigc::signal<void(const std::string&)>& signal_url_changed() { return url_changed_; }
  // The window is gone (closed by the user or by `close`). Emitted once.
  sigc::signal<void()>& signal_closed() { return closed_; }

 protected:
  sigc::signal<void(const std::string&)> url_changed_;
  sigc::signal<void()> closed_;
};

class QUENLO_EMBEDDING_EXPORT WebViewWindows : public Plugin {
 public:
  static constexpr const char* kName = "webview_windows";

  // Opens a window and starts loading `url`.
  virtual std::shared_ptr<WebViewWindow> open(const std::string& url,
                                              const WebViewWindowOptions& options) = 0;

  // True when `entry_point_arguments` start this process as a web-view
  // window: the plug-in has then opened that window as the process's only
  // content (the process ends when it closes), and the application must start
  // nothing else. False otherwise, and nothing happened.
  virtual bool consume_title_bar(const std::vector<std::string>& entry_point_arguments) = 0;
};

class QUENLO_EMBEDDING_EXPORT GtkWebViewWindows final : public WebViewWindows {
 public:
  // `end_process` runs when the window of a web-view window process closes;
  // by default it quits the process's GApplication.
  explicit GtkWebViewWindows(std::function<void()> end_process = {});
  ~GtkWebViewWindows() override;

  std::shared_ptr<WebViewWindow> open(const std::string& url, const WebViewWindowOptions& options) override;
  bool consume_title_bar(const std::vector<std::string>& entry_point_arguments) override;

  std::size_t open_windows() const { return windows_.size(); }

 private:
  class Window;
  void forget(Window* window);

  std::function<void()> end_process_;
  std::vector<std::shared_ptr<Window>> windows_;
};

QUENLO_EMBEDDING_EXPORT void register_webview_windows(PluginRegistrar& registrar);

}  // namespace quenlo::embedding
