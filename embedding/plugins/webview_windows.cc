/*
 * Opens top-level GTK windows with a web view each, and can turn a whole process into one such
 * window. The plug-in's list and the caller's handles share each Window, while GTK holds the
 * native widget until it is destroyed. Closing by the user or by close() arrives in on_destroy,
 * which clears the widget pointers, tells listeners, leaves the list and, for a window process,
 * ends the process. The argument functions build and read the command line that consume_title_bar
 * acts on.
 */
#include "embedding/plugins/webview_windows.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>

#include "embedding/plugins/operation.h"
#include "embedding/web_view_functions.h"

namespace quenlo::embedding {
namespace {

// Addresses a web-view window process may be started with: web pages and
// local files, never script or data addresses handed in from outside.
bool is_loadable_address(const std::string& url) {
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  char* scheme = g_uri_parse_scheme(url.c_str());
  const std::array<const char*, 3> allowed = {"http", "https", "file"};
  // The scheme is compared without regard to case, so "HTTPS" passes too; a missing scheme gives
  // false.
  const bool ok = scheme && std::any_of(allowed.begin(), allowed.end(),
                                        [&](const char* s) { return g_ascii_strcasecmp(s, scheme) == 0; });
  g_free(scheme);
  return ok;
}

void quit_default_application() {
  if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

}  // namespace

std::vector<std::string> webview_window_arguments(const WebViewWindowRequest& request) {
  std::vector<std::string> args{kWebViewWindowArgument, request.url};
  if (!request.title.empty()) args.push_back(request.title);
  return args;
}

std::optional<WebViewWindowRequest> parse_webview_window_arguments(
    const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != kWebViewWindowArgument) return std::nullopt;
  WebViewWindowRequest request;
  // A refused address leaves url empty instead of returning nothing, so the caller can tell a bad
  // window request from an ordinary start.
  if (arguments.size() > 1 && is_loadable_address(arguments[1])) request.url = arguments[1];
  if (arguments.size() > 2) request.title = arguments[2];
  return request;
}

class GtkWebViewWindows::Window final : public WebViewWindow, public std::enable_shared_from_this<Window> {
 public:
  // Without the web-view module the window is closed from the start.
  Window(GtkWebViewWindows& owner, const WebViewWindowOptions& options, const WebViewFunctions* web)
      : owner_(&owner), web_(web) {
    if (!web_) return;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Raises small or negative sizes: 100 by 100 becomes 200 by 150.
    gtk_window_set_default_size(GTK_WINDOW(window_), std::max(options.width, 200),
                                std::max(options.height, 150));
    web_view_ = web_->new_web_view();
    gtk_container_add(GTK_CONTAINER(window_), web_view_);
    if (options.title.empty()) {
      g_signal_connect(web_view_, "notify::title", G_CALLBACK(on_title_changed), this);
    } else {
      gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    }
    g_signal_connect(web_view_, "notify::uri", G_CALLBACK(on_uri_changed), this);
    destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  }

  ~Window() override {
    if (window_) {
      // The destroy handler must go first: on_destroy calls shared_from_this, which throws once
      // the last shared_ptr is gone. A window that ends this way therefore does not emit closed_.
      g_signal_handler_disconnect(window_, destroy_handler_);
      g_signal_handlers_disconnect_by_data(web_view_, this);
      gtk_widget_destroy(window_);
    }
  }

  void show() {
    if (!window_) return;
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
  }

  void load_url(const std::string& url) override {
    if (web_view_) web_->load_uri(web_view_, url.c_str());
  }

  std::string url() const override {
    const char* uri = web_view_ ? web_->uri(web_view_) : nullptr;
    return uri ? uri : "";
  }

  bool is_open() const override { return window_ != nullptr; }

  void close() override {
    if (window_) gtk_widget_destroy(window_);
  }

  void detach() { owner_ = nullptr; }
  void set_ends_process(bool ends) { ends_process_ = ends; }

 private:
  static void on_title_changed(GtkWidget* view, GParamSpec*, gpointer self_ptr) {
    auto* self = static_cast<Window*>(self_ptr);
    const char* title = self->web_->title(view);
    gtk_window_set_title(GTK_WINDOW(self->window_), title ? title : "");
  }

  static void on_uri_changed(GtkWidget* view, GParamSpec*, gpointer self_ptr) {
    auto* self = static_cast<Window*>(self_ptr);
    const char* uri = self->web_->uri(view);
    self->url_changed_.emit(uri ? uri : "");
  }

  static void on_destroy(GtkWidget*, gpointer self_ptr) {
    auto* self = static_cast<Window*>(self_ptr);
    // The owner's list may hold the last reference.
    auto keep = self->shared_from_this();
    g_signal_handlers_disconnect_by_data(self->web_view_, self);
    // Cleared before the signal, so listeners already see is_open() false and a close() from them
    // does nothing.
    self->window_ = nullptr;
    self->web_view_ = nullptr;
    self->closed_.emit();
    // Read after the signal because a listener may destroy the plug-in, whose destructor detaches
    // this window and leaves owner_ null.
    if (self->owner_) {
      GtkWebViewWindows* owner = std::exchange(self->owner_, nullptr);
      const bool ends = self->ends_process_;
      owner->forget(self);
      if (ends) owner->end_process_();
    }
  }

  GtkWebViewWindows* owner_;
  const WebViewFunctions* web_;
  GtkWidget* window_ = nullptr;  // a top-level: GTK holds it until destroyed
  GtkWidget* web_view_ = nullptr;
  gulong destroy_handler_ = 0;
  bool ends_process_ = false;
};

GtkWebViewWindows::GtkWebViewWindows(std::function<void()> end_process)
    : end_process_(end_process ? std::move(end_process) : quit_default_application) {}

// Detaching keeps windows that outlive the plug-in through a caller's handle from calling back
// into it. They stay open; those held by the list alone are destroyed as the local vector goes.
GtkWebViewWindows::~GtkWebViewWindows() {
  auto windows = std::move(windows_);
  for (auto& w : windows) w->detach();
}

std::shared_ptr<WebViewWindow> GtkWebViewWindows::open(const std::string& url,
                                                       const WebViewWindowOptions& options) {
  auto window = std::make_shared<Window>(*this, options, web_view_functions());
  // Without the web-view module the caller still gets a handle, already closed, and the list does
  // not take it.
  if (!window->is_open()) return window;
  windows_.push_back(window);
  window->show();
  window->load_url(url);
  return window;
}

// Once the marker is present this returns true even on failure, so the application starts nothing
// else; the failing paths then have to end the process themselves.
bool GtkWebViewWindows::consume_title_bar(const std::vector<std::string>& entry_point_arguments) {
  auto request = parse_webview_window_arguments(entry_point_arguments);
  if (!request) return false;
  if (request->url.empty()) {
    g_warning("a web-view window process needs an http, https or file address");
    // Not inside the application's entry: the main loop may not run yet.
    post_to_main_loop([end = end_process_] { end(); });
    return true;
  }
  WebViewWindowOptions options;
  options.title = request->title;
  auto window = open(request->url, options);
  if (!window->is_open()) {
    post_to_main_loop([end = end_process_] { end(); });
    return true;
  }
  // The cast holds because open() makes nothing but Window objects. Only this window gets the
  // flag; others close without ending the process.
  std::static_pointer_cast<Window>(window)->set_ends_process(true);
  return true;
}

void GtkWebViewWindows::forget(Window* window) {
  std::erase_if(windows_, [window](const std::shared_ptr<Window>& w) { return w.get() == window; });
}

void register_webview_windows(PluginRegistrar& registrar) {
  registrar.add_plugin(std::make_shared<GtkWebViewWindows>());
}

}  // namespace quenlo::embedding
