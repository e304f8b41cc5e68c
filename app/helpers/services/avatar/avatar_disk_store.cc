/*
 * Each operation copies what it needs into a closure, runs that on a worker thread through
 * run_blocking and then resumes on the UI loop. read and write share dir_ready_, which spares them
 * creating the directory again after one success, and clear resets it.
 */
#include "app/helpers/services/avatar/avatar_disk_store.h"

#include "app/helpers/services/avatar/avatar_cache.h"
#include "app/helpers/services/io/app_paths.h"
#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/io/diagnostics.h"

namespace app {
namespace {

namespace fs = std::filesystem;

bool ensure_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Checked as well as the error code, so that anything but a directory at this path is a failure.
  return !ec && fs::is_directory(dir, ec);
}

}  // namespace

FileAvatarDiskStore::FileAvatarDiskStore(fs::path dir) : dir_(std::move(dir)) {}

FileAvatarDiskStore::~FileAvatarDiskStore() {
  *alive_ = false;
}

fs::path FileAvatarDiskStore::default_dir() {
  return application_support_dir() / "avatar_cache";
}

Task<std::optional<AvatarBytes>> FileAvatarDiskStore::read(std::string id) {
  // Only digests name files: nothing else can reach the file system.
  if (!AvatarCache::valid_id(id)) co_return std::nullopt;
  const fs::path dir = dir_;
  const bool create = !dir_ready_;
  // A copy of the shared flag outlives the store, which may be destroyed during the co_await;
  // dir_ready_ must not be touched then.
  auto alive = alive_;
  struct Result {
    bool dir_ok = false;
    std::optional<AvatarBytes> bytes;
  };
  std::function<Result()> job = [dir, id, create] {
    Result out;
    // If the directory vanished after it was marked ready, read_file finds no file and the read is
    // a miss.
    out.dir_ok = create ? ensure_dir(dir) : true;
    if (!out.dir_ok) return out;
    try {
      if (auto text = read_file(dir / id)) out.bytes = AvatarBytes(text->begin(), text->end());
    } catch (const std::exception&) {
      // An unreadable file is a miss.
    }
    return out;
  };
  Result result = co_await run_blocking<Result>(std::move(job));
  if (*alive && result.dir_ok) dir_ready_ = true;
  co_return std::move(result.bytes);
}

Task<void> FileAvatarDiskStore::write(std::string id, AvatarBytes bytes) {
  if (!AvatarCache::valid_id(id)) co_return;
  const fs::path dir = dir_;
  const bool create = !dir_ready_;
  auto alive = alive_;
  std::function<bool()> job = [dir, id, create, bytes = std::move(bytes)] {
    if (create && !ensure_dir(dir)) return false;
    try {
      write_file_atomically(dir / id,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
      log_problem("AvatarCache", std::string("cannot write an avatar: ") + e.what());
    }
    // Reports on the directory, not the file, so a failed write still lets dir_ready_ be set.
    return true;
  };
  const bool dir_ok = co_await run_blocking<bool>(std::move(job));
  if (*alive && dir_ok) dir_ready_ = true;
}

Task<void> FileAvatarDiskStore::clear() {
  // Reset before the removal starts, so that a later operation creates the directory again.
  dir_ready_ = false;
  const fs::path dir = dir_;
  std::function<bool()> job = [dir] {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return !ec;
  };
  co_await run_blocking<bool>(std::move(job));
}

}  // namespace app
