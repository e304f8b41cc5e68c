#include "app/helpers/services/avatar/avatar_cache.h"

#include <glib.h>

#include <algorithm>

#include "app/core/async/sleep.h"
#include "app/helpers/services/io/background_io.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

struct HashedAvatar {
  std::string id;
  AvatarBytes bytes;
};

// The content id of bytes that may be a camera photo of megabytes, taken on
// a worker; the bytes travel there and back by move.
Task<HashedAvatar> content_id_off_loop(AvatarBytes bytes) {
  std::function<HashedAvatar()> hash = [b = std::move(bytes)]() mutable {
    std::string id = AvatarCache::content_id(b);
    return HashedAvatar{std::move(id), std::move(b)};
  };
  auto hashing = run_blocking(std::move(hash));
  HashedAvatar hashed = co_await std::move(hashing);
  co_return hashed;
}

}  // namespace

AvatarCache::AvatarCache(std::unique_ptr<AvatarDiskStore> disk) : disk_(std::move(disk)) {}

AvatarCache::~AvatarCache() {
  *alive_ = false;
}

std::string AvatarCache::normalize_id(std::string_view id) {
  return ascii_lower(trim_ascii(id));
}

bool AvatarCache::valid_id(std::string_view id) {
  return id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string AvatarCache::content_id(const AvatarBytes& bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out = g_checksum_get_string(checksum);  // lower-case hex
  g_checksum_free(checksum);
  return out;
}

std::optional<AvatarBytes> AvatarCache::peek(std::string_view id) const {
  const std::string key = normalize_id(id);
  if (!valid_id(key)) return std::nullopt;
  auto it = memory_.find(key);
  if (it == memory_.end()) return std::nullopt;
  return it->second;
}

Task<std::optional<AvatarBytes>> AvatarCache::get(std::string id) {
  const std::string key = normalize_id(id);
  if (!valid_id(key)) co_return std::nullopt;
  if (auto it = memory_.find(key); it != memory_.end()) co_return it->second;
  const Generation::Ticket epoch = epochs_.current();
  auto alive = alive_;
  std::optional<AvatarBytes> bytes = co_await disk_->read(key);
  if (!*alive || !bytes || bytes->empty()) co_return std::nullopt;
  if (epochs_.is_current(epoch)) memory_[key] = *bytes;
  co_return bytes;
}

Task<void> AvatarCache::put(std::string id, AvatarBytes bytes, Generation::Ticket epoch) {
  if (bytes.empty() || !epochs_.is_current(epoch)) co_return;
  std::string key = normalize_id(id);
  auto alive = alive_;
  if (!valid_id(key)) {
    auto hashing = content_id_off_loop(std::move(bytes));
    HashedAvatar hashed = co_await std::move(hashing);
    if (!*alive || !epochs_.is_current(epoch)) co_return;
    key = std::move(hashed.id);
    bytes = std::move(hashed.bytes);
  }
  memory_[key] = bytes;
  ++writes_;
  try {
    co_await disk_->write(key, std::move(bytes));
  } catch (...) {
    if (*alive) write_ended();
    throw;
  }
  if (*alive) write_ended();
}

void AvatarCache::write_ended() {
  if (--writes_ > 0) return;
  auto waiters = std::move(drain_waiters_);
  drain_waiters_.clear();
  for (auto h : waiters) h.resume();
}

AvatarCache::WritesDrained::~WritesDrained() {
  if (!handle_ || !*alive_) return;
  auto& w = cache_.drain_waiters_;
  w.erase(std::remove(w.begin(), w.end(), handle_), w.end());
}

void AvatarCache::WritesDrained::await_suspend(std::coroutine_handle<> h) {
  handle_ = h;
  cache_.drain_waiters_.push_back(h);
}

Task<AvatarBytes> AvatarCache::get_or_fetch(std::string id, AvatarLoader loader) {
  const std::string key = normalize_id(id);
  sweep_retired();
  if (key.empty()) {
    // Not shared (see the class comment), but still owned by the cache so
    // the download's frame never outlives it.
    retired_.push_back(std::make_unique<InFlight<AvatarBytes>>());
    InFlight<AvatarBytes>& own = *retired_.back();
    const Generation::Ticket epoch = epochs_.current();
    InFlight<AvatarBytes>::Factory start = [this, loader, epoch] {
      return fetch(std::string(), loader, epoch);
    };
    co_return co_await own.run(std::move(start));
  }
  if (auto hit = peek(key)) co_return std::move(*hit);
  auto it = pending_.find(key);
  if (it == pending_.end()) {
    it = pending_.emplace(key, Pending{next_serial_++, std::make_unique<InFlight<AvatarBytes>>()}).first;
  }
  const std::uint64_t serial = it->second.serial;
  const Generation::Ticket epoch = epochs_.current();
  auto alive = alive_;
  InFlight<AvatarBytes>::Factory start = [this, key, loader, epoch] { return fetch(key, loader, epoch); };
  AvatarBytes bytes = co_await it->second.flight->run(std::move(start));
  // Resumed after the fetch's own frame ended: forget it unless a newer
  // fetch has taken its place or it is running again.
  if (*alive) {
    auto now = pending_.find(key);
    if (now != pending_.end() && now->second.serial == serial && !now->second.flight->running()) {
      pending_.erase(now);
    }
  }
  co_return bytes;
}

Task<AvatarBytes> AvatarCache::fetch(std::string id, AvatarLoader loader, Generation::Ticket epoch) {
  // InFlight needs the run to suspend at least once before it ends (a run
  // that completes inside InFlight::run leaves its joiner without a run).
  co_await yield_to_loop();
  std::optional<AvatarBytes> cached = co_await get(id);
  if (cached) co_return std::move(*cached);
  co_return co_await load_and_store(std::move(id), std::move(loader), epoch);
}

Task<AvatarBytes> AvatarCache::load_and_store(std::string id, AvatarLoader loader, Generation::Ticket epoch) {
  auto alive = alive_;
  AvatarBytes bytes = co_await loader();
  if (*alive && !bytes.empty() && epochs_.is_current(epoch)) {
    // Without an id the bytes are stored under their content id.
    auto storing = put(std::move(id), bytes, epoch);
    co_await std::move(storing);
  }
  co_return bytes;
}

void AvatarCache::sweep_retired() {
  retired_.erase(
      std::remove_if(retired_.begin(), retired_.end(), [](const auto& flight) { return !flight->running(); }),
      retired_.end());
}

Task<void> AvatarCache::clear() {
  epochs_.invalidate();
  memory_.clear();
  // Running fetches keep running for the callers awaiting them.
  for (auto& [key, pending] : pending_) {
    if (pending.flight->running()) retired_.push_back(std::move(pending.flight));
  }
  pending_.clear();
  // A write that ends after the directory went would bring the file back.
  auto alive = alive_;
  co_await WritesDrained(*this);
  if (!*alive) co_return;
  co_await disk_->clear();
}

}  // namespace app
