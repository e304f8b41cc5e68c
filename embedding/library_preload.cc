#include "embedding/library_preload.h"

namespace quenlo::embedding {

LibraryPreload::LibraryPreload(std::filesystem::path library)
    : worker_(
          [this, path = library.string()] { module_ = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL); }) {}

LibraryPreload::~LibraryPreload() {
  wait();
  if (module_) g_module_close(module_);
}

bool LibraryPreload::wait() {
  if (worker_.joinable()) worker_.join();
  return module_ != nullptr;
}

}  // namespace quenlo::embedding
