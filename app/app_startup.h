// The application library's start-up. After the web-view window check the
// services come up in a fixed order, each step finished before the next
// begins, and only then the interface: the root view MyApp in the runner's
// view. Every later screen can rely on it: the preferences are open, the
// locator has its registrations, the texts and messages are loaded and the
// saved session has been restored or dropped.
//
// A failing step never stops the start-up: it is logged and the program goes
// on with what that step would have set up left at its defaults.
#pragma once

#include <gtkmm/container.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/di/shell_services.h"
#include "app/helpers/services/localizations/language.h"
#include "embedding/binary_messenger.h"
#include "embedding/plugin_registry.h"

namespace app {

class MyApp;
class ThemeStyle;

// Where the application runs.
struct StartupHost {
  std::vector<std::string> arguments;  // the entry-point arguments
  // The runner's view: the root view goes in, and is taken out again before
  // the view goes.
  Gtk::Container* view = nullptr;
  std::function<void(Gtk::Widget&)> set_content;
  const quenlo::embedding::PluginRegistry* plugins = nullptr;
  // The application's end of the runner's messenger (the window channel);
  // none in hosts without a runner.
  quenlo::embedding::BinaryMessenger::Endpoint* messenger = nullptr;
  // The services' environment (data directory, secret store...).
  ShellEnvironment environment;
};

// The steps, in order, as the trace names them.
inline constexpr std::string_view kStartupSteps[] = {
    "toolkit", "push",  "storage",          "locator",        "language",  "texts",      "session",
    "legal",   "style", "os_notifications", "push_listeners", "interface", "first_frame"};

class Application {
 public:
  using Trace = std::function<void(std::string_view step, bool ok)>;

  // The web-view window check, then the start-up on the main loop. False
  // when the process is a web-view window (nothing else starts). A previous
  // application of the process is ended first.
  static bool start(StartupHost host, Trace trace = {});
  // Ends the application of the process (the root view, then every service,
  // newest first). Safe to call when none runs.
  static void shut_down();
  static Application* current();

  explicit Application(StartupHost host, Trace trace);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The interface is up.
  bool started() const noexcept { return root_ != nullptr; }
  MyApp* root() const noexcept { return root_.get(); }

 private:
  Task<void> run();
  // Runs one step, logging a failure instead of passing it on.
  Task<void> step(std::string_view name, Task<void> work, bool may_fail = false);
  Task<void> open_storage();
  Task<void> choose_language();
  Task<void> load_texts();
  Task<void> restore_session();
  Task<void> preload_legal();
  Task<void> load_style();
  Task<void> init_os_notifications();
  Task<void> init_push_messaging();
  void listen_push();
  void start_interface();
  void after_first_frame();
  void view_destroyed();
  void remove_root();
  static void on_view_destroy(void* view, void* self);

  StartupHost host_;
  Trace trace_;
  std::unique_ptr<ThemeStyle> style_;
  std::shared_ptr<class FrameAssets> assets_;
  std::unique_ptr<class FrameAssetsLoad> assets_load_;
  Language language_ = Language::languages().front();
  std::unique_ptr<MyApp> root_;
  unsigned long view_handler_ = 0;
  sigc::connection first_draw_;
  sigc::connection first_frame_idle_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
