/*
 * Exercises a cache that keeps avatar pictures in memory and in a disk store, under an id that is
 * the SHA-256 digest of the bytes. A fetch tries memory, then the disk, then the loader it was
 * given, and stores what the loader returned. Clearing starts a new epoch, and bytes that belong
 * to an earlier one are not stored. Slow downloads and writes sleep on a fake clock, so those
 * tests follow a fixed order: start the task, wait until the slow step has begun, then advance the
 * clock by its 100 ms. Advancing sooner would not count towards a sleep that had not started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/avatar/avatar_cache.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::AvatarBytes;
using app::AvatarCache;

AvatarBytes bytes_of(const std::string& text) {
  return AvatarBytes(text.begin(), text.end());
}

// Returns 0 for a missing file as well as for an empty one; the error_code overload keeps a
// missing file from throwing.
std::uintmax_t slurp_size(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// A loader that takes 100 ms of the fake clock and counts its calls.
struct SlowLoader {
  test::FakeClock& clock;
  AvatarBytes bytes;
  int calls = 0;
  bool fail = false;

  static app::Task<AvatarBytes> run(SlowLoader* self) {
    // Counted before the sleep, so a test can wait for calls == 1 and know that the download is
    // under way but not finished.
    ++self->calls;
    co_await app::sleep_for(self->clock, std::chrono::milliseconds(100));
    // Checked after the sleep, so a failure also arrives late, when a second caller has had time
    // to join.
    if (self->fail) throw std::runtime_error("download failed");
    co_return self->bytes;
  }
  app::AvatarLoader loader() {
    // The lambda only calls run() and is no coroutine itself. The running task holds a pointer to
    // the SlowLoader, not to the closure, so the closure may go away but the SlowLoader must
    // outlive the download.
    return [this] { return run(this); };
  }
};

struct Outcome {
  bool done = false;
  AvatarBytes bytes;
  std::string error;
};

// Takes id and loader by value, so the coroutine frame owns them while it is suspended. The cache
// and *out are only referred to and must outlive the task.
app::Task<void> fetch_into(AvatarCache& cache, std::string id, app::AvatarLoader loader, Outcome* out) {
  try {
    out->bytes = co_await cache.get_or_fetch(std::move(id), std::move(loader));
  } catch (const std::exception& e) {
    out->error = e.what();
  }
  // Set last and on both paths, so done means that bytes or error already has its final value.
  out->done = true;
}

class Avatars : public ::testing::Test {
 protected:
  fs::path dir() const { return temp.path() / "avatar_cache"; }

  // Declaration order matters: cache calls dir(), which reads temp, and id is computed from image,
  // so temp and image have to be initialised first.
  test::TempDir temp;
  test::FakeClock clock;
  AvatarCache cache{std::make_unique<app::FileAvatarDiskStore>(dir())};
  const AvatarBytes image = bytes_of("png bytes");
  const std::string id = AvatarCache::content_id(image);
};

TEST(AvatarIds, DigestsAndNormalisation) {
  EXPECT_EQ(AvatarCache::content_id(bytes_of("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Normalising trims white space and lowers the case; valid_id itself does neither, so 64 capital
  // F's are refused below.
  EXPECT_EQ(AvatarCache::normalize_id("  AbC \n"), "abc");
  EXPECT_TRUE(AvatarCache::valid_id(std::string(64, 'f')));
  EXPECT_FALSE(AvatarCache::valid_id(std::string(64, 'F')));
  EXPECT_FALSE(AvatarCache::valid_id(std::string(63, 'a')));
  // 3 + 61 characters make the right length of 64, so this id is refused for its characters alone.
  // Ids become file names, and one with "../" would lead out of the cache directory.
  EXPECT_FALSE(AvatarCache::valid_id("../" + std::string(61, 'a')));
}

TEST_F(Avatars, HitFromMemoryAndFromDiskWithoutTheLoader) {
  test::run_task(cache.put(id, image, cache.epoch()));
  EXPECT_EQ(cache.peek("  " + id + " "), image);
  EXPECT_EQ(slurp_size(dir() / id), image.size());

  // Its bytes differ from the stored image, so a needless download would show in the result as
  // well as in the count.
  SlowLoader loader{clock, bytes_of("other")};
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_EQ(test::run_task(cache.get_or_fetch(" " + upper + " ", loader.loader())), image);

  // A second cache on the same directory starts with empty memory, so its first hit can only come
  // from the disk.
  AvatarCache fresh(std::make_unique<app::FileAvatarDiskStore>(dir()));
  EXPECT_EQ(fresh.peek(id), std::nullopt) << "peek never reads the disk";
  EXPECT_EQ(test::run_task(fresh.get_or_fetch(id, loader.loader())), image);
  EXPECT_EQ(fresh.peek(id), image) << "a disk hit is kept in memory";
  EXPECT_EQ(loader.calls, 0);
}

TEST_F(Avatars, ConcurrentFetchesOfOneIdShareOneDownload) {
  SlowLoader loader{clock, image};
  app::UiScope scope;
  Outcome a, b;
  scope.spawn(fetch_into(cache, id, loader.loader(), &a));
  ASSERT_TRUE(test::run_until([&] { return loader.calls == 1; }));
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  // The same id in capitals and with a leading space must join the running download, so ids are
  // normalised before the pending fetches are searched.
  scope.spawn(fetch_into(cache, " " + upper, loader.loader(), &b));
  // Gives the second fetch time to join while the first is still waiting. If it came after the
  // download it would hit memory, and the count of 1 would prove nothing about sharing.
  test::pump_for(std::chrono::milliseconds(20));
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return a.done && b.done; }));
  EXPECT_EQ(loader.calls, 1);
  EXPECT_EQ(a.bytes, image);
  EXPECT_EQ(b.bytes, image);
  // A finished fetch must leave the pending table, or later calls would join a download that is
  // over.
  EXPECT_EQ(cache.pending_fetches(), 0u);
  EXPECT_EQ(cache.peek(id), image);
}

TEST_F(Avatars, ALoaderFailureReachesEveryWaiterAndStoresNothing) {
  SlowLoader loader{clock, image};
  loader.fail = true;
  app::UiScope scope;
  Outcome a, b;
  scope.spawn(fetch_into(cache, id, loader.loader(), &a));
  ASSERT_TRUE(test::run_until([&] { return loader.calls == 1; }));
  // Joins the failing download. Both callers get the same error from one call, and neither memory
  // nor disk keeps anything.
  scope.spawn(fetch_into(cache, id, loader.loader(), &b));
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return a.done && b.done; }));
  EXPECT_EQ(a.error, "download failed");
  EXPECT_EQ(b.error, "download failed");
  EXPECT_EQ(loader.calls, 1);
  EXPECT_EQ(cache.peek(id), std::nullopt);
  EXPECT_FALSE(fs::exists(dir() / id));
}

// A blank id names no picture. If two such fetches were shared, the second user would be shown the
// first user's avatar. Each result is stored under its own digest instead.
TEST_F(Avatars, FetchesWithoutAnIdAreNotShared) {
  SlowLoader first{clock, bytes_of("first user")};
  SlowLoader second{clock, bytes_of("second user")};
  app::UiScope scope;
  Outcome a, b;
  scope.spawn(fetch_into(cache, "", first.loader(), &a));
  scope.spawn(fetch_into(cache, "   ", second.loader(), &b));
  ASSERT_TRUE(test::run_until([&] { return first.calls == 1 && second.calls == 1; }));
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return a.done && b.done; }));
  EXPECT_EQ(a.bytes, first.bytes);
  EXPECT_EQ(b.bytes, second.bytes);
  EXPECT_EQ(cache.peek(AvatarCache::content_id(first.bytes)), first.bytes);
  EXPECT_EQ(cache.peek(AvatarCache::content_id(second.bytes)), second.bytes);
}

TEST_F(Avatars, InvalidIdsStoreUnderTheContentDigest) {
  // "abc" has 3 characters instead of 64, so it is no valid id and the digest of the bytes takes
  // its place.
  test::run_task(cache.put("abc", image, cache.epoch()));
  EXPECT_EQ(cache.peek(id), image);
  EXPECT_TRUE(fs::exists(dir() / id));
  EXPECT_FALSE(fs::exists(dir() / "abc"));
  test::run_task(cache.put(id, {}, cache.epoch()));  // empty bytes: nothing happens
  EXPECT_EQ(cache.peek(id), image);
}

TEST_F(Avatars, AnEmptyDiskFileIsFetchedAgain) {
  fs::create_directories(dir());
  // Leaves a file of zero bytes, which has to count as a miss and be replaced by the download.
  std::ofstream(dir() / id).close();
  SlowLoader loader{clock, image};
  app::UiScope scope;
  Outcome a;
  scope.spawn(fetch_into(cache, id, loader.loader(), &a));
  ASSERT_TRUE(test::run_until([&] { return loader.calls == 1; }));
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return a.done; }));
  EXPECT_EQ(a.bytes, image);
  EXPECT_EQ(slurp_size(dir() / id), image.size());
}

TEST_F(Avatars, ClearForgetsEverythingAndTheDirectoryComesBack) {
  test::run_task(cache.put(id, image, cache.epoch()));
  test::run_task(cache.clear());
  EXPECT_EQ(cache.peek(id), std::nullopt);
  EXPECT_FALSE(fs::exists(dir()));
  // The lookup finds nothing, yet it creates the directory that clear() removed.
  EXPECT_EQ(test::run_task(cache.get(id)), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir()));
}

TEST_F(Avatars, BytesOfAnEpochBeforeAClearAreNotStored) {
  // Taken before the clear, like the ticket of a download started for the previous session. The
  // same put with a fresh ticket succeeds at the end.
  const app::Generation::Ticket before = cache.epoch();
  test::run_task(cache.clear());
  test::run_task(cache.put(id, image, before));
  EXPECT_EQ(cache.peek(id), std::nullopt);
  EXPECT_FALSE(fs::exists(dir() / id));
  test::run_task(cache.put(id, image, cache.epoch()));
  EXPECT_EQ(cache.peek(id), image);
}

TEST_F(Avatars, AFetchRunningDuringClearFinishesButStoresNothing) {
  SlowLoader loader{clock, image};
  app::UiScope scope;
  Outcome a;
  scope.spawn(fetch_into(cache, id, loader.loader(), &a));
  ASSERT_TRUE(test::run_until([&] { return loader.calls == 1; }));
  // Returns although the clock has not moved, so clear() does not wait for downloads. The caller
  // still gets its bytes, but they belong to the old epoch and are not kept.
  test::run_task(cache.clear());
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return a.done; }));
  EXPECT_EQ(a.bytes, image);
  EXPECT_EQ(cache.peek(id), std::nullopt);
}

// A disk whose writes take 100 ms of the fake clock.
class SlowDisk final : public app::AvatarDiskStore {
 public:
  explicit SlowDisk(test::FakeClock& clock) : clock_(clock) {}
  std::map<std::string, AvatarBytes> files;
  // Goes up before the sleep, so a test can act while a write is half done.
  int writes_started = 0;

  app::Task<std::optional<AvatarBytes>> read(std::string id) override {
    auto it = files.find(id);
    co_return it == files.end() ? std::nullopt : std::optional<AvatarBytes>(it->second);
  }
  app::Task<void> write(std::string id, AvatarBytes bytes) override {
    ++writes_started;
    co_await app::sleep_for(clock_, std::chrono::milliseconds(100));
    // The file appears only after the sleep. A clear() that ran in between would have its work
    // undone here.
    files[id] = std::move(bytes);
  }
  app::Task<void> clear() override {
    files.clear();
    co_return;
  }

 private:
  test::FakeClock& clock_;
};

// A disk that notes the main loop's ticks when a write starts.
class TickedDisk final : public app::AvatarDiskStore {
 public:
  explicit TickedDisk(const test::MainLoopTicks& ticks) : ticks_(ticks) {}
  app::Task<std::optional<AvatarBytes>> read(std::string) override { co_return std::nullopt; }
  app::Task<void> write(std::string id, AvatarBytes) override {
    written_id = std::move(id);
    ticks_at_write = ticks_.count();
    co_return;
  }
  app::Task<void> clear() override { co_return; }
  std::string written_id;
  // -1 means that no write took place, which fails the comparison with the earlier tick count too.
  int ticks_at_write = -1;

 private:
  const test::MainLoopTicks& ticks_;
};

// Bytes without a valid id (a picture the server has not named yet) are
// hashed for their content id on a worker: a photo may be megabytes.
TEST(AvatarCachePut, AnAvatarWithoutAnIdIsHashedWhileTheMainLoopTurns) {
  test::MainLoopTicks ticks;
  auto disk = std::make_unique<TickedDisk>(ticks);
  // The cache takes over the disk on the next line; this reference stays usable for as long as the
  // cache lives.
  TickedDisk& files = *disk;
  AvatarCache cache(std::move(disk));
  // 32 MiB, so that hashing lasts long enough for the main loop to turn meanwhile.
  AvatarBytes photo(32u * 1024 * 1024, 0x5a);
  // Computed before the photo is moved away, and before the ticks are read, so this hash on the
  // test's own thread stays out of the measurement.
  const std::string id = AvatarCache::content_id(photo);
  const int ticks_before = ticks.count();
  test::run_task(cache.put("", std::move(photo), cache.epoch()));
  EXPECT_EQ(files.written_id, id);
  EXPECT_GT(files.ticks_at_write, ticks_before) << "the bytes were hashed on the UI thread";
  EXPECT_TRUE(cache.peek(id));
}

TEST(AvatarCacheClear, WaitsForAWriteStillRunningSoNoFileOutlivesTheSession) {
  test::FakeClock clock;
  auto disk = std::make_unique<SlowDisk>(clock);
  SlowDisk& files = *disk;
  AvatarCache cache(std::move(disk));
  const std::string id(64, 'a');
  app::UiScope scope;
  bool put_done = false, cleared = false;
  // The lambda captures nothing and gets everything as parameters. The closure is gone after this
  // statement while the coroutine runs on, so captured values would dangle.
  scope.spawn([](AvatarCache& c, std::string id, bool* done) -> app::Task<void> {
    auto put = c.put(std::move(id), bytes_of("previous user"), c.epoch());
    co_await std::move(put);
    *done = true;
  }(cache, id, &put_done));
  ASSERT_TRUE(test::run_until([&] { return files.writes_started == 1; }));
  scope.spawn([](AvatarCache& c, bool* done) -> app::Task<void> {
    co_await c.clear();
    *done = true;
  }(cache, &cleared));
  // Lets the clear run as far as it can; with the clock standing still the write cannot end, so
  // neither can the clear.
  test::pump_for(std::chrono::milliseconds(0));
  EXPECT_FALSE(cleared);  // held back by the write
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(test::run_until([&] { return put_done && cleared; }));
  // Had the clear not waited, the write would have put the previous user's file back after the
  // disk was emptied.
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(cache.peek(id), std::nullopt);
}

}  // namespace
