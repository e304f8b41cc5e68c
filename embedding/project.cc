/*
 * Holds the bundle directory and finds the running executable's directory through Linux's /proc,
 * with errors turned into an empty path.
 */
#include "embedding/project.h"

#include <system_error>

namespace quenlo::embedding {

Project::Project(std::filesystem::path bundle_dir) : bundle_dir_(std::move(bundle_dir)) {}

Project Project::for_executable() {
  return Project(executable_dir());
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace quenlo::embedding
