// AvatarCache: avatar images by content digest, in memory and on disk, so
// tables of users can show an avatar without downloading it again, and so
// one avatar is downloaded at most once at a time.
//
// Concurrent get_or_fetch calls for one id share one fetch. Fetches without
// an id are not shared: two callers without an id may want the avatars of
// two different users, so each gets its own download.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/async/generation.h"
#include "app/core/async/in_flight.h"
#include "app/core/async/task.h"
#include "app/helpers/services/avatar/avatar_disk_store.h"

namespace app {

// Downloads an avatar's bytes (the server side plugs in here).
using AvatarLoader = std::function<Task<AvatarBytes>()>;

class AvatarCache {
 public:
  explicit AvatarCache(std::unique_ptr<AvatarDiskStore> disk = std::make_unique<FileAvatarDiskStore>());
  ~AvatarCache();
  AvatarCache(const AvatarCache&) = delete;
  AvatarCache& operator=(const AvatarCache&) = delete;

  // Trimmed and in lower case.
  static std::string normalize_id(std::string_view id);
  // 64 lower-case hexadecimal characters.
  static bool valid_id(std::string_view id);
  // SHA-256 of the bytes, 64 lower-case hexadecimal characters.
  static std::string content_id(const AvatarBytes& bytes);

  // The bytes in memory for a valid id; never touches the disk.
  std::optional<AvatarBytes> peek(std::string_view id) const;
  // From memory, else from disk (then kept in memory); nothing when neither
  // holds non-empty bytes.
  Task<std::optional<AvatarBytes>> get(std::string id);
  // Moved on by every clear(): bytes that a caller got under an earlier
  // epoch belong to a session that has ended.
  Generation::Ticket epoch() const noexcept { return epochs_.current(); }
  // Stores non-empty bytes under the normalised id when valid, else under
  // their content id (hashed on a worker), unless the cache was cleared
  // since `epoch` (taken before the call that brought the bytes: an upload
  // answered after a sign-out puts nothing back).
  Task<void> put(std::string id, AvatarBytes bytes, Generation::Ticket epoch);
  // The avatar from the cache, else from the loader (stored when non-empty).
  // A loader failure reaches every caller waiting on that fetch.
  Task<AvatarBytes> get_or_fetch(std::string id, AvatarLoader loader);
  // Forgets memory and pending fetches and deletes the directory once the
  // disk writes already started have ended, so none of them leaves a file
  // behind (the previous user's avatar after a sign-out). Fetches still
  // running finish for their callers but store nothing.
  Task<void> clear();

  std::size_t disk_writes() const noexcept { return writes_; }

  std::size_t pending_fetches() const noexcept { return pending_.size(); }

 private:
  struct Pending {
    std::uint64_t serial = 0;
    std::unique_ptr<InFlight<AvatarBytes>> flight;
  };

  Task<AvatarBytes> fetch(std::string id, AvatarLoader loader, Generation::Ticket epoch);
  Task<AvatarBytes> load_and_store(std::string id, AvatarLoader loader, Generation::Ticket epoch);
  void sweep_retired();

  // Resumes when no disk write is running.
  class WritesDrained {
   public:
    explicit WritesDrained(AvatarCache& cache) : cache_(cache), alive_(cache.alive_) {}
    WritesDrained(WritesDrained&&) = delete;
    ~WritesDrained();
    bool await_ready() const noexcept { return cache_.writes_ == 0; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() noexcept { handle_ = {}; }

   private:
    AvatarCache& cache_;
    std::shared_ptr<bool> alive_;
    std::coroutine_handle<> handle_;
  };
  void write_ended();

  std::unique_ptr<AvatarDiskStore> disk_;
  std::unordered_map<std::string, AvatarBytes> memory_;
  std::unordered_map<std::string, Pending> pending_;
  // Fetches not in pending_: id-less ones and those cleared while running.
  std::vector<std::unique_ptr<InFlight<AvatarBytes>>> retired_;
  std::uint64_t next_serial_ = 1;
  Generation epochs_;       // moved on by clear()
  std::size_t writes_ = 0;  // disk writes running
  std::vector<std::coroutine_handle<>> drain_waiters_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
