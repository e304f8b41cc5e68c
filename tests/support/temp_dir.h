// A temporary directory removed with everything in it when destroyed.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quenlo-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Source tree and build-tree bundle, as CTest passes them to each test.
std::filesystem::path source_dir();
std::filesystem::path bundle_dir();

}  // namespace test
