// The hourly support log files: one UTF-8 file per local clock hour under
// logs/support in the application's data directory, each entry followed by
// an empty line, files of hours that began 24 hours or more ago removed
// before every write, read and archive.
//
// All file work happens on one writer thread fed by one queue, so the UI
// thread never waits for the disk and entries reach a file whole and in the
// order they were queued, whichever thread queued them. Network entries are
// formatted (their payloads masked and rendered) on that thread too. The
// writer lets a burst gather for up to 20 ms and writes it with one prune and
// one append per hour's file: the files get the same text, entry by entry, as
// if each had been its own append.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/logs/network_log.h"
#include "app/helpers/utils/archive/document_zip.h"

namespace app {

// "support_YYYYMMDD_HH.log" for the local hour of `time`.
std::string support_log_file_name(Clock::TimePoint time);
// The name starts with "support_" and ends with ".log".
bool is_support_log_file(std::string_view name);
// The local start of the hour a support file name stands for; none when its
// middle part is not "YYYYMMDD_HH" (such files are kept and archived, never
// pruned).
std::optional<Clock::TimePoint> support_log_file_hour(std::string_view name);

// logs/support under the application's data directory ($XDG_DATA_HOME/<id>),
// or under the working directory when there is none.
std::filesystem::path default_support_log_directory();

// Creates the directory and missing parents owner-only (0700) and makes the
// directory itself owner-only when it already existed. False on failure.
bool ensure_support_log_directory(const std::filesystem::path& directory) noexcept;

// Deletes the support files whose hour is 24 hours or more before `now`.
// Never fails: an error ends the pruning silently.
void prune_support_log_files(const std::filesystem::path& directory, Clock::TimePoint now) noexcept;

// Prunes, then every support file as (bytes, base name) in ascending name
// order. Any failure gives an empty list.
std::vector<NamedBytes> read_support_log_files(const std::filesystem::path& directory,
                                               Clock::TimePoint now) noexcept;

struct SupportLogArchive {
  std::string name;  // "quenlo-logs-YYYYMMDD.zip"
  Bytes bytes;
};

class SupportLogWriter final : public NetworkLogSink {
 public:
  explicit SupportLogWriter(std::filesystem::path directory = default_support_log_directory(),
                            const Clock& clock = Clock::system());
  // Writes what is still queued, then stops the writer thread.
  ~SupportLogWriter() override;
  SupportLogWriter(const SupportLogWriter&) = delete;
  SupportLogWriter& operator=(const SupportLogWriter&) = delete;

  // Queues one entry for the current hour's file; thread-safe. A failed
  // write loses the entries of that one append only.
  void append(std::string entry_text) override;
  // Queues an entry; it is formatted on the writer thread.
  void append_entry(NetworkLogEntry entry) override;

  // The current support files, read after every entry queued before.
  Task<std::vector<NamedBytes>> read_files();
  // The support archive for an issue report; ZIP failures reach the caller.
  Task<SupportLogArchive> build_daily_archive(std::string server_version);

  // Blocks until everything queued so far has been written. For tests and
  // the end of the process; never called on the UI thread during normal work.
  void flush();

  const std::filesystem::path& directory() const noexcept { return directory_; }

 private:
  using Job = std::function<void()>;
  static constexpr std::chrono::milliseconds kGatherTime{20};
  static constexpr std::size_t kGatherMax = 512;
  struct Item {
    std::string entry;                       // written when job is empty
    std::optional<NetworkLogEntry> pending;  // formatted, then written, in place of entry
    Job job;
  };

  void enqueue(Item item);
  void run();
  void write_entries(std::vector<std::string>& entries);
  bool directory_ready();

  const std::filesystem::path directory_;
  const Clock& clock_;
  bool directory_created_ = false;  // writer thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Item> queue_;
  int urgent_ = 0;  // queued jobs and waiting flushes
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace app
