/*
 * Loads modules on demand from the directory of the library holding this code and looks up symbols
 * in them. A map under one mutex remembers each outcome, so a file name is opened at most once.
 */
#include "embedding/lazy_module.h"

#include <dlfcn.h>
#include <glib.h>
#include <gmodule.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace quenlo::embedding {
namespace {

std::filesystem::path own_directory() {
  Dl_info info{};
  // dladdr maps the address of a function in this library back to the file it was loaded from.
  if (dladdr(reinterpret_cast<void*>(&lazy_module_symbol), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

void* lazy_module_symbol(const std::string& file_name, const char* symbol) {
  // Resident modules, by file name; a module that failed is not tried again.
  static std::mutex mutex;
  static std::map<std::string, GModule*> modules;
  std::lock_guard lock(mutex);
  auto found = modules.find(file_name);
  if (found == modules.end()) {
    const std::string path = (own_directory() / file_name).string();
    GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (module) {
      g_module_make_resident(module);
    } else {
      g_warning("cannot load %s: %s", path.c_str(), g_module_error());
    }
    // A failed load is stored as null, which makes later requests return null without another
    // attempt.
    found = modules.emplace(file_name, module).first;
  }
  gpointer address = nullptr;
  if (found->second && !g_module_symbol(found->second, symbol, &address)) {
    g_warning("%s has no %s", file_name.c_str(), symbol);
    return nullptr;
  }
  return address;
}

}  // namespace quenlo::embedding
