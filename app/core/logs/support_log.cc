/*
 * Takes log entries from other threads and lets one writer thread append them to files named after
 * the local hour. append() and append_entry() put an Item on queue_ under mutex_; run() swaps the
 * whole queue out, renders pending entries and hands the texts to write_entries(). Reads and
 * archives pass through the same queue as jobs, which places them after the entries queued
 * earlier. A file's hour is kept in its name alone: support_log_file_name() writes it and pruning
 * reads it back through support_log_file_hour().
 */
#include "app/core/logs/support_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/logs/support_log_archive.h"
#include "app/core/threading/main_context_post.h"
#include "quenlo/config.h"

namespace app {
namespace {

constexpr std::string_view kPrefix = "support_";
constexpr std::string_view kSuffix = ".log";

std::tm local_tm(Clock::TimePoint time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// An empty view gives false, so to_int() is reached with at least one digit.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// There is no overflow check: the callers pass two or four checked digits, so the result stays at
// or below 9999. Leading zeros are harmless, "07" gives 7.
int to_int(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// Appends all of `text` to the file, creating it owner-only. Errors lose the
// text and nothing else.
void append_to_file(const std::filesystem::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  // The mode given to open() counts only when the file is created. An existing 0644 file has 0644
  // & 0077 = 0044, so it is narrowed here before any text is added.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) ::fchmod(fd, 0600);
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again. Any other
      // error drops the rest, while bytes already written stay in the file.
      if (errno == EINTR) continue;
      break;
    }
    // write() may take fewer bytes than asked; the loop goes on behind those it took.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// An empty file gives empty bytes, which differs from none: none means that opening or reading
// failed.
std::optional<Bytes> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string support_log_file_name(Clock::TimePoint time) {
  const std::tm t = local_tm(time);
  // tm_year counts from 1900 and tm_mon from 0. 5 March at 07:59 ends in "0305_07.log"; the
  // padding makes name order follow the clock order of the hours.
  return fmt::format("support_{}{:02}{:02}_{:02}.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour);
}

bool is_support_log_file(std::string_view name) {
  // The minimum of 8 + 4 = 12 characters keeps the length subtraction in support_log_file_hour()
  // from wrapping below zero. "support_.log" passes, with an empty middle.
  return name.size() >= kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
         name.ends_with(kSuffix);
}

std::optional<Clock::TimePoint> support_log_file_hour(std::string_view name) {
  if (!is_support_log_file(name)) return std::nullopt;
  const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Eight digits, an underscore and two digits make 11. The size is tested first because middle[8]
  // may only be read when it exists.
  if (middle.size() != 11 || middle[8] != '_' || !all_digits(middle.substr(0, 8)) ||
      !all_digits(middle.substr(9))) {
    return std::nullopt;
  }
  std::tm t{};
  t.tm_year = to_int(middle.substr(0, 4)) - 1900;
  t.tm_mon = to_int(middle.substr(4, 2)) - 1;
  t.tm_mday = to_int(middle.substr(6, 2));
  t.tm_hour = to_int(middle.substr(9, 2));
  // With -1, mktime() finds out by itself whether daylight saving time applies to that local hour.
  t.tm_isdst = -1;
  const std::time_t local = std::mktime(&t);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(local);
}

std::filesystem::path default_support_log_directory() {
  std::filesystem::path base;
  if (const char* data = g_get_user_data_dir(); data && *data) {
    base = std::filesystem::path(data) / quenlo::config::kApplicationId;
  } else {
    std::error_code ec;
    // If the working directory cannot be read, base stays empty and the result is the relative
    // path "logs/support".
    base = std::filesystem::current_path(ec);
  }
  return base / "logs" / "support";
}

bool ensure_support_log_directory(const std::filesystem::path& directory) noexcept {
  if (g_mkdir_with_parents(directory.c_str(), 0700) != 0) return false;
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // An existing 0755 directory becomes 0700 here; parents that already existed keep their modes.
  if ((st.st_mode & 0777) != 0700) ::chmod(directory.c_str(), 0700);
  return true;
}

void prune_support_log_files(const std::filesystem::path& directory, Clock::TimePoint now) noexcept {
  try {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) return;
    // Compared with the start of a file's hour. At 10:30, yesterday's 10:00 file began 24.5 hours
    // ago and goes, even with a line from 10:59 in it; the 11:00 file began 23.5 hours ago and
    // stays.
    const auto cutoff = now - std::chrono::seconds(86'400);
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (!entry.is_regular_file()) continue;
      const auto hour = support_log_file_hour(entry.path().filename().string());
      if (hour && *hour <= cutoff) std::filesystem::remove(entry.path());
    }
  } catch (...) {
    // The next prune finishes the work.
  }
}

std::vector<NamedBytes> read_support_log_files(const std::filesystem::path& directory,
                                               Clock::TimePoint now) noexcept {
  try {
    prune_support_log_files(directory, now);
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) return {};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_regular_file() && is_support_log_file(entry.path().filename().string())) {
        files.push_back(entry.path());
      }
    }
    // directory_iterator gives no particular order, so the order has to be made here.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    std::vector<NamedBytes> out;
    for (const auto& file : files) {
      auto bytes = read_file(file);
      // One unreadable file empties the whole result, so a caller gets the complete set or
      // nothing.
      if (!bytes) return {};
      out.push_back({std::move(*bytes), file.filename().string()});
    }
    return out;
  } catch (...) {
    return {};
  }
}

// The clock is held by reference and must outlive the writer.
SupportLogWriter::SupportLogWriter(std::filesystem::path directory, const Clock& clock)
    : directory_(std::move(directory)), clock_(clock), thread_([this] { run(); }) {}

SupportLogWriter::~SupportLogWriter() {
  {
    // Set under the lock, so run() cannot test its condition, miss this change and then sleep
    // through the notify. The lock is released before join() because run() needs it to drain the
    // queue.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SupportLogWriter::enqueue(Item item) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    // Read before the move, which may leave item.job empty.
    const bool job = static_cast<bool>(item.job);
    queue_.push_back(std::move(item));
    if (job) ++urgent_;
    // An idle writer needs waking; one that is gathering a burst wakes by
    // itself, unless someone now waits for the queue.
    wake = queue_.size() == 1 || job;
  }
  if (wake) wake_.notify_one();
}

void SupportLogWriter::append(std::string entry_text) {
  enqueue({std::move(entry_text), std::nullopt, nullptr});
}

void SupportLogWriter::append_entry(NetworkLogEntry entry) {
  enqueue({{}, std::move(entry), nullptr});
}

// Raising urgent_ ends a gathering wait early. An empty queue_ is not enough to return, since
// run() may have swapped out a batch it is still writing; busy_ covers that time. Calling this
// from a job would block forever, as busy_ stays set until the job returns.
void SupportLogWriter::flush() {
  std::unique_lock lock(mutex_);
  ++urgent_;
  wake_.notify_one();
  drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
  --urgent_;
}

// Success is remembered; after a failure the next call tries again.
bool SupportLogWriter::directory_ready() {
  if (!directory_created_) directory_created_ = ensure_support_log_directory(directory_);
  return directory_created_;
}

void SupportLogWriter::write_entries(std::vector<std::string>& entries) {
  // When the directory cannot be made, the entries stay in the vector, and run() offers them again
  // with its next batch.
  if (entries.empty() || !directory_ready()) return;
  prune_support_log_files(directory_, clock_.now());
  // The hour is taken for each entry when it is written, not when it was
  // logged; consecutive entries for the same hour go out in one append.
  std::string file_name;
  std::string pending;
  for (auto& entry : entries) {
    std::string name = support_log_file_name(clock_.now());
    // When the hour turns from 09 to 10 between two entries, the text gathered for 09 is appended
    // under its old name first. On the first entry pending is still empty, so nothing is written
    // to the empty file_name.
    if (name != file_name && !pending.empty()) {
      append_to_file(directory_ / file_name, pending);
      pending.clear();
    }
    file_name = std::move(name);
    pending += entry;
    pending += "\n\n";
  }
  if (!pending.empty()) append_to_file(directory_ / file_name, pending);
  entries.clear();
}

// The writer thread's loop. It returns only when stopping_ is set and the queue is empty, so a
// batch queued before the stop is still handled. Exceptions are caught inside the loop, because
// one leaving the thread function would end the process.
void SupportLogWriter::run() {
  std::vector<std::string> entries;
  for (;;) {
    std::deque<Item> batch;
    {
      std::unique_lock lock(mutex_);
      if (queue_.empty()) {
        // Reached after the previous batch is finished, so waiting flushes may now return.
        busy_ = false;
        drained_.notify_all();
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
      }
      // Let a burst of entries gather, so it costs one prune and one append
      // instead of one per entry; a job, a flush or the end cuts the wait short.
      wake_.wait_for(lock, kGatherTime,
                     [this] { return stopping_ || urgent_ > 0 || queue_.size() >= kGatherMax; });
      busy_ = true;
      // The batch is worked on without the lock, so threads that queue entries do not wait for the
      // disk.
      batch.swap(queue_);
    }
    for (auto& item : batch) {
      if (item.job) {
        std::lock_guard lock(mutex_);
        // The count covers jobs still in the queue; left raised, it would cut short each later
        // gathering wait.
        --urgent_;
      }
      try {
        if (!item.job) {
          if (item.pending) {
            // An entry that cannot be rendered is lost alone, as a failed
            // write loses it.
            try {
              entries.push_back(format_network_log_entry(*item.pending));
            } catch (...) {
            }
            continue;
          }
          entries.push_back(std::move(item.entry));
          continue;
        }
        // A job sees every entry queued before it on disk.
        write_entries(entries);
        item.job();
      } catch (...) {
        entries.clear();
      }
    }
    try {
      // Writes the entries that no job in this batch has already forced out.
      write_entries(entries);
    } catch (...) {
      entries.clear();
    }
  }
}

Task<std::vector<NamedBytes>> SupportLogWriter::read_files() {
  auto made = CrossThreadResult<std::vector<NamedBytes>>::make();
  auto done = made.second;
  // The job needs no error path of its own, because read_support_log_files() turns its failures
  // into an empty list.
  enqueue({{}, std::nullopt, [this, done] {
             directory_ready();
             done.set_value(read_support_log_files(directory_, clock_.now()));
           }});
  co_return co_await std::move(made.first);
}

Task<SupportLogArchive> SupportLogWriter::build_daily_archive(std::string server_version) {
  auto made = CrossThreadResult<SupportLogArchive>::make();
  auto done = made.second;
  enqueue({{}, std::nullopt, [this, done, server_version] {
             try {
               directory_ready();
               done.set_value(build_support_log_archive(directory_, clock_.now(), server_version));
             } catch (...) {
               // Passes the exception to the awaiting caller. Without this, run() would swallow it
               // and no result would be set.
               done.set_error(std::current_exception());
             }
           }});
  co_return co_await std::move(made.first);
}

}  // namespace app
