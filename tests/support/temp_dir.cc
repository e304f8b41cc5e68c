/*
 * Creates a uniquely named directory that lasts as long as its TempDir, and finds the source and
 * bundle trees from the environment, falling back to the current directory.
 */
#include "tests/support/temp_dir.h"

#include <glib.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace test {

TempDir::TempDir(const std::string& prefix) {
  GError* error = nullptr;
  gchar* dir = g_dir_make_tmp((prefix + "-XXXXXX").c_str(), &error);
  if (!dir) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("cannot create a temporary directory: " + message);
  }
  // path_ takes a copy, so the GLib string can be freed.
  path_ = dir;
  g_free(dir);
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path source_dir() {
  const char* dir = std::getenv("QUENLO_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::filesystem::path bundle_dir() {
  const char* dir = std::getenv("QUENLO_BUNDLE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace test
