// Throughput of opening a 50 MB AES-256 ZIP archive (decrypt, authenticate,
// inflate, check every entry), against `7z t` on the same file in the same run.
//
//   archive_bench [archive.zip password]
//
// Without arguments it uses quenlo-archive-bench.zip in the temporary
// directory, made first with 7z when absent: incompressible data and log-like
// text, about 50 MB in the archive.
#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/helpers/utils/archive/byte_buffer.h"
#include "app/helpers/utils/archive/document_archive.h"
#include "bench/xorshift.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

using bench::Xorshift;

// Writes whole 8-byte words, so a size that is no multiple of 8 is rounded down; 13 << 20 bytes
// make 1,703,936 words.
void write_random(const std::filesystem::path& path, std::size_t size, Xorshift& rng) {
  std::vector<std::uint64_t> words(size / 8);
  for (auto& w : words) w = rng.next();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(words.data()), words.size() * 8);
}

void write_log_text(const std::filesystem::path& path, std::size_t size, Xorshift& rng) {
  static constexpr const char* kWords[] = {"warehouse", "receipt", "stock",  "journal", "supply", "position",
                                           "operation", "product", "amount", "reserve", "ok",     "failed"};
  std::string text;
  // The loop stops only after a line has reached or passed size. A line takes at most 91
  // characters, so the slack spares a reallocation at the end.
  text.reserve(size + 200);
  while (text.size() < size) {
    // One random number feeds the whole line through different shifts. The day stays within 1 to
    // 28, and the six words take their index from bit 40 upwards, three bits further each time.
    const std::uint64_t r = rng.next();
    text += fmt::format("2026-12-{:02} {:02}:{:02}:{:02} id={} ", 1 + r % 28, (r >> 8) % 24, (r >> 16) % 60,
                        (r >> 24) % 60, (r >> 32) % 1000000);
    for (int i = 0; i < 6; ++i) text += kWords[(r >> (40 + 3 * i)) % std::size(kWords)], text += ' ';
    text += '\n';
  }
  // Writes exactly size bytes, which may cut the last line short.
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(size));
}

// Runs a program in dir, waits for it and discards its output. True only when it could be started
// and exited with status 0. The argument array borrows the strings of argv and ends with the null
// that g_spawn_sync needs.
bool run(const std::vector<std::string>& argv, const std::string& dir) {
  std::vector<gchar*> args;
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gint status = 0;
  const gboolean ok = g_spawn_sync(
      dir.c_str(), args.data(), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
      nullptr, nullptr, nullptr, nullptr, &status, nullptr);
  return ok && g_spawn_check_wait_status(status, nullptr);
}

// Returns the path of the new archive, or an empty string when 7z fails. 7z runs inside dir, so
// the entries carry bare file names. The 26 MiB of random data hardly shrink, while the 100 MiB of
// text compress well, so both decryption and inflating get real work.
std::string make_archive(const std::string& dir, const std::string& password) {
  Xorshift rng;
  write_random(std::filesystem::path(dir) / "random-1.bin", 13 << 20, rng);
  write_random(std::filesystem::path(dir) / "random-2.bin", 13 << 20, rng);
  write_log_text(std::filesystem::path(dir) / "journal-1.log", 50 << 20, rng);
  write_log_text(std::filesystem::path(dir) / "journal-2.log", 50 << 20, rng);
  if (!run({"7z", "a", "-tzip", "-mem=AES256", "-p" + password, "bench.zip", "random-1.bin", "random-2.bin",
            "journal-1.log", "journal-2.log"},
           dir)) {
    return {};
  }
  return (std::filesystem::path(dir) / "bench.zip").string();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the file and lists it with the password; returns the bytes decoded.
std::uint64_t open_with_quenlo(const std::string& path, const std::string& password) {
  const std::size_t size = std::filesystem::file_size(path);
  app::Bytes raw;
  app::reserve_bytes(raw, size);
  raw.resize(size);
  // Reading the file is part of the measured time, as it is for the 7z process.
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(size));
  auto bytes = std::make_shared<const app::Bytes>(std::move(raw));
  std::uint64_t total = 0;
  for (const auto& entry : app::decode_document_archive(bytes, "application/zip", path, password)) {
    // Asking each entry for its bytes makes the measurement cover the contents and not just the
    // listing.
    total += entry.read_bytes()->size();
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = (std::filesystem::path(g_get_tmp_dir()) / "quenlo-archive-bench.zip").string();
  std::string password = "bench-password";
  // Both arguments are needed; a lone one is ignored and the default archive is used.
  if (argc >= 3) {
    path = argv[1];
    password = argv[2];
  } else if (!std::filesystem::exists(path)) {
    std::unique_ptr<gchar, decltype(&g_free)> work(g_dir_make_tmp("quenlo-archive-bench-XXXXXX", nullptr),
                                                   &g_free);
    if (!work) return 1;
    std::fputs("making the archive with 7z...\n", stderr);
    const std::string made = make_archive(work.get(), password);
    // The archive must be moved out before the clean-up below deletes what is left in the work
    // directory. Both places lie under the same temporary directory, so a plain rename will
    // normally do.
    if (!made.empty()) std::filesystem::rename(made, path);
    for (const auto& f : std::filesystem::directory_iterator(work.get())) std::filesystem::remove(f.path());
    g_rmdir(work.get());
    // Checked only after the clean-up, so a failed run removes its work directory too.
    if (made.empty()) {
      std::fputs("7z could not make the archive (is p7zip installed?)\n", stderr);
      return 1;
    }
  }
  const double archive_mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;

  // Starting values in seconds, far above any real round, so the first round replaces them.
  double ours = 1e9;
  double theirs = 1e9;
  std::uint64_t decoded = 0;
  // The two programs take turns within each round, so a change in the machine's load tends to
  // touch both. Keeping the minimum drops rounds slowed by other work or a cold file cache.
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    decoded = open_with_quenlo(path, password);
    ours = std::min(ours, seconds_since(start));
    start = Clock::now();
    // Running in the current directory keeps a relative path valid for 7z as well.
    if (!run({"7z", "t", "-p" + password, path}, ".")) {
      std::fputs("7z t failed\n", stderr);
      return 1;
    }
    theirs = std::min(theirs, seconds_since(start));
  }
  fmt::print("archive {:.1f} MB, {:.1f} MB decoded, best of {} rounds\n", archive_mb, decoded / 1e6, kRounds);
  // Both rates count archive bytes, not decoded ones: 50 MB opened in 0.25 s is 200 MB/s.
  fmt::print("quenlo : {:.3f} s  {:.0f} MB/s\n", ours, archive_mb / ours);
  fmt::print("7z t   : {:.3f} s  {:.0f} MB/s\n", theirs, archive_mb / theirs);
  // The archive size cancels out, so the ratio of rates is the inverse ratio of times: 0.40 s for
  // 7z against 0.50 s here gives 0.80. The target is only printed and does not change the exit
  // status.
  fmt::print("ratio  : {:.2f} of 7z's throughput (target 0.80)\n", theirs / ours);

  return 0;
}
