/*
 * Opens a library on a worker thread and then runs the optional follow-up there. The destructor
 * joins before closing, since the worker writes module_ through this.
 */
#include "embedding/library_preload.h"

namespace quenlo::embedding {

LibraryPreload::LibraryPreload(std::filesystem::path library, std::function<void()> then)
    : worker_([this, path = library.string(), then = std::move(then)] {
        module_ = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
        if (then) then();
      }) {}

LibraryPreload::~LibraryPreload() {
  wait();
  if (module_) g_module_close(module_);
}

bool LibraryPreload::wait() {
  if (worker_.joinable()) worker_.join();
  return module_ != nullptr;
}

}  // namespace quenlo::embedding
