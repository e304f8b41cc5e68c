// The disk half of the avatar cache: one file per avatar, named by its id (a
// SHA-256 content digest in lower-case hex), in "avatar_cache" under the
// application-support directory. Disk problems never surface: reads then give
// nothing and writes do nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace app {

using AvatarBytes = std::vector<std::uint8_t>;

class AvatarDiskStore {
 public:
  virtual ~AvatarDiskStore() = default;
  virtual Task<std::optional<AvatarBytes>> read(std::string id) = 0;
  virtual Task<void> write(std::string id, AvatarBytes bytes) = 0;
  // Deletes the directory with its files; the next use creates it again.
  virtual Task<void> clear() = 0;
};

class FileAvatarDiskStore final : public AvatarDiskStore {
 public:
  explicit FileAvatarDiskStore(std::filesystem::path dir = default_dir());
  ~FileAvatarDiskStore() override;
  static std::filesystem::path default_dir();

  const std::filesystem::path& dir() const noexcept { return dir_; }

  Task<std::optional<AvatarBytes>> read(std::string id) override;
  Task<void> write(std::string id, AvatarBytes bytes) override;
  Task<void> clear() override;

 private:
  std::filesystem::path dir_;
  bool dir_ready_ = false;  // found and created; forgotten by clear()
  // Operations run on in callers' frames; they check this before touching
  // the store again after the disk work.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
