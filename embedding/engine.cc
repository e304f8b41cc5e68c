#include "embedding/engine.h"

namespace quenlo::embedding {
namespace {

// The runner's part of the start-up, on the application's log and clock (the
// start-up benchmark places these marks between exec and the first window).
void log_start_mark(const char* name) {
  g_log("quenlo", G_LOG_LEVEL_INFO, "[Startup] step %s ended at %" G_GINT64_FORMAT " us", name,
        g_get_monotonic_time());
}

struct ModuleCloser {
  void operator()(GModule* m) const { g_module_close(m); }
};

}  // namespace

Engine::Engine(const Project& project) : project_(project) {}

Engine::~Engine() = default;

bool Engine::run(View& view, PluginRegistry& plugins, std::string* error) {
  if (running_) return true;
  const std::string path = project_.app_library_path().string();
  log_start_mark("runner");
  std::unique_ptr<GModule, ModuleCloser> module(g_module_open(path.c_str(), G_MODULE_BIND_LOCAL));
  if (!module) {
    if (error) *error = "cannot load the application library " + path + ": " + g_module_error();
    return false;
  }
  gpointer symbol = nullptr;
  if (!g_module_symbol(module.get(), kAppEntrySymbol, &symbol) || !symbol) {
    if (error) *error = "the application library " + path + " has no entry " + kAppEntrySymbol;
    return false;
  }
  log_start_mark("library");
  // The application's objects live until the process ends; the library must
  // never be unloaded under them.
  g_module_make_resident(module.get());
  static_cast<void>(module.release());

  host_.project = &project_;
  host_.view = &view;
  host_.messenger = &messenger_.app();
  host_.plugins = &plugins;
  auto entry = reinterpret_cast<AppEntryFunction>(symbol);
  const int status = entry(&host_);
  if (status != 0) {
    if (error) *error = "the application library failed to start (status " + std::to_string(status) + ")";
    return false;
  }
  running_ = true;
  return true;
}

}  // namespace quenlo::embedding
