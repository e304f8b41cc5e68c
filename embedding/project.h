// Where the application lives: the bundle directory holding lib/libapp.so and
// data/assets, and the entry-point arguments handed to the application.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "embedding/export.h"

namespace quenlo::embedding {

// Where the application's assets lie inside a bundle.
inline constexpr const char* kBundleAssetsDir = "data/assets";

class QUENLO_EMBEDDING_EXPORT Project {
 public:
  explicit Project(std::filesystem::path bundle_dir);

  // The bundle of the running executable (the directory of /proc/self/exe).
  static Project for_executable();

  const std::filesystem::path& bundle_dir() const { return bundle_dir_; }
  std::filesystem::path app_library_path() const { return bundle_dir_ / "lib" / "libapp.so"; }
  std::filesystem::path assets_path() const { return bundle_dir_ / kBundleAssetsDir; }

  void set_entry_point_arguments(std::vector<std::string> args) { args_ = std::move(args); }
  const std::vector<std::string>& entry_point_arguments() const { return args_; }

 private:
  std::filesystem::path bundle_dir_;
  std::vector<std::string> args_;
};

// The directory of the running executable, or empty when /proc/self/exe does
// not resolve.
QUENLO_EMBEDDING_EXPORT std::filesystem::path executable_dir();

}  // namespace quenlo::embedding
