/*
 * Checks the hourly support log files from naming to the archive built from them. Entries queue in
 * the writer, which picks a file by its own clock when it writes and ends each entry with a blank
 * line; flushing, reading or destroying the writer brings queued entries to disk. Pruning and
 * reading go by the hour in the file name, and the archive adds a description and the version
 * marker. The tests use temporary directories and fake clocks, so file names and contents can be
 * compared exactly.
 */
#include "app/core/logs/support_log.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/core/logs/network_log.h"
#include "app/core/logs/quenlo_log_format.h"
#include "app/core/logs/support_log_archive.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::Clock;
namespace fs = std::filesystem;

Clock::TimePoint local(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  // File names and timestamps use local time; pinning the zone makes the hour passed in here the
  // hour expected in them.
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // timegm reads the fields as UTC, which matches the zone set above.
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const fs::path& file, const std::string& text) {
  // Opening an output stream does not create directories, so the parents must exist first.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Returns a set because the order in which a directory is iterated is unspecified.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask drops the file type bits and keeps the permissions, so the result can be compared
  // with values such as 0700.
  return st.st_mode & 0777;
}

// (name, content) of every entry, in archive order.
std::vector<std::pair<std::string, std::string>> unzip(const app::Bytes& zip) {
  std::vector<std::pair<std::string, std::string>> out;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  // libarchive reads straight from this memory without copying it, so the bytes must stay alive
  // until the reader is freed.
  EXPECT_EQ(archive_read_open_memory(a, zip.data(), zip.size()), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  // Both the end of the archive and an error end the loop; a damaged archive therefore shows up as
  // entries absent from the result.
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    std::string content;
    char buf[4096];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) content.append(buf, static_cast<std::size_t>(n));
    // The entry belongs to the reader and is reused for the next header, so its name is copied
    // now.
    out.emplace_back(archive_entry_pathname(entry), content);
  }
  archive_read_free(a);
  return out;
}

TEST(SupportLogFiles, NamesAndHours) {
  EXPECT_EQ(app::support_log_file_name(local(2026, 12, 13, 19, 59, 59)), "support_20261213_19.log");
  EXPECT_EQ(app::support_log_file_hour("support_20261213_19.log"), local(2026, 12, 13, 19));
  EXPECT_TRUE(app::is_support_log_file("support_notes.log"));
  // A name without an hour still counts as a support log; it merely has no hour to be pruned or
  // sorted by.
  EXPECT_FALSE(app::support_log_file_hour("support_notes.log"));
  // The date part has seven digits where eight are needed.
  EXPECT_FALSE(app::support_log_file_hour("support_2026121_19.log"));
  EXPECT_FALSE(app::is_support_log_file("notes.txt"));
}

TEST(SupportLogFiles, DirectoryUnderTheApplicationsDataDirectory) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Stops before a null pointer would be turned into a path.
  ASSERT_TRUE(data_home);
  EXPECT_EQ(app::default_support_log_directory(),
            fs::path(data_home) / "app.quenlo.Quenlo" / "logs" / "support");
}

TEST(SupportLogFiles, PruningDropsHoursThatBeganADayAgo) {
  test::TempDir dir;
  for (const char* name :
       {"support_20261212_19.log", "support_20261212_20.log", "support_notes.log", "notes.txt"}) {
    write_text(dir / name, "x");
  }
  // The file for hour 19 began at 19:00:00 the day before. One second short of 24 hours it stays,
  // and at exactly 24 hours the next call removes it.
  app::prune_support_log_files(dir.path(), local(2026, 12, 13, 18, 59, 59));
  EXPECT_EQ(names_in(dir.path()).size(), 4u);
  app::prune_support_log_files(dir.path(), local(2026, 12, 13, 19));
  // Neither the support log without an hour nor the unrelated file is touched, whatever the time.
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"support_20261212_20.log", "support_notes.log", "notes.txt"}));
  app::prune_support_log_files(dir / "missing", local(2026, 12, 13, 19));  // no directory: nothing happens
}

TEST(SupportLogWriter, NewHourStartsANewFileChosenWhenWritten) {
  test::TempDir root;
  test::FakeClock writer_clock(local(2026, 12, 13, 19, 59, 59));
  app::SupportLogWriter writer(root / "logs" / "support", writer_clock);
  writer.append("first");
  // The file is chosen when the entry is written, so the queue must be emptied before the clock
  // moves; otherwise "first" could land in the file of hour 20.
  writer.flush();
  writer_clock.set_now(local(2026, 12, 13, 20));
  // Stamped in the last second of the hour, written after it ended.
  test::FakeClock log_clock(local(2026, 12, 13, 19, 59, 59));
  app::NetworkDebugLogStore store(writer, log_clock);
  store.log_ui_message("snackbar", "text", "headline");
  writer.flush();

  const fs::path dir = root / "logs" / "support";
  EXPECT_EQ(read_text(dir / "support_20261213_19.log"), "first\n\n");
  // Two clocks are at work: the store's stamps the text with 19:59:59, the writer's selects the
  // file of hour 20.
  EXPECT_EQ(read_text(dir / "support_20261213_20.log"),
            "MSG 13.12.2026 19:59:59.000000000\nUI snackbar \nheadline\ntext\n\n");
}

TEST(SupportLogWriter, DirectoryAndFilesAreOwnerOnly) {
  test::TempDir root;
  const fs::path dir = root / "app" / "logs" / "support";
  test::FakeClock clock(local(2026, 12, 13, 10));
  {
    // There is no flush here: leaving the block destroys the writer, which must write what is
    // still queued before the checks below read the disk.
    app::SupportLogWriter writer(dir, clock);
    writer.append("entry");
  }
  EXPECT_EQ(mode_of(dir), 0700u);
  // The parent directory that had to be created on the way is closed to others too, not just the
  // last one.
  EXPECT_EQ(mode_of(root / "app"), 0700u);
  EXPECT_EQ(mode_of(dir / "support_20261213_10.log"), 0600u);

  // Files and the directory left readable by an older version are narrowed.
  fs::permissions(dir, fs::perms(0755));
  fs::permissions(dir / "support_20261213_10.log", fs::perms(0644));
  {
    app::SupportLogWriter writer(dir, clock);
    writer.append("again");
  }
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "support_20261213_10.log"), 0600u);
  // A new writer for the same hour continues the existing file and does not truncate it.
  EXPECT_EQ(read_text(dir / "support_20261213_10.log"), "entry\n\nagain\n\n");
}

TEST(SupportLogWriter, ConcurrentWritersNeverInterleaveAnEntry) {
  test::TempDir root;
  test::FakeClock clock(local(2026, 12, 13, 10));
  app::SupportLogWriter writer(root.path(), clock);
  constexpr int kThreads = 8;
  constexpr int kEntries = 300;
  // Makes every entry several hundred bytes long and multi-line, so that a mix of two entries
  // would be visible.
  const std::string filler(700, 'z');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes it while threads run; what
    // is captured by reference outlives them, as they are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEntries; ++i) {
        writer.append("T" + std::to_string(t) + " E" + std::to_string(i) + "\n" + filler + "\nend " +
                      std::to_string(t) + "/" + std::to_string(i));
      }
    });
  }
  // Joining first puts every entry in the queue before the flush that waits for them.
  for (auto& th : threads) th.join();
  writer.flush();

  const std::string text = read_text(root / "support_20261213_10.log");
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start < text.size()) {
    // Entries contain single line breaks only, so the first double one marks the end.
    const auto end = text.find("\n\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string entry = text.substr(start, end - start);
    const auto space = entry.find(' ');
    const auto nl = entry.find('\n');
    // For "T3 E17" the space is at 2 and the line break at 6: one character from 1 gives "3", and
    // 6 - 2 - 2 = 2 characters from 4 give "17".
    const std::string t = entry.substr(1, space - 1);
    const std::string i = entry.substr(space + 2, nl - space - 2);
    // Rebuilds the whole entry from the two numbers in its first line, so a piece of another entry
    // anywhere in it fails the comparison.
    ASSERT_EQ(entry, "T" + t + " E" + i + "\n" + filler + "\nend " + t + "/" + i);
    seen.insert(t + "/" + i);
    start = end + 2;
  }
  // 8 threads with 300 entries each make 2400 distinct pairs; a lost entry would leave fewer.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEntries));
}

TEST(SupportLogWriter, CallPayloadsAreMaskedAndWrittenInQueueOrder) {
  test::TempDir root;
  test::FakeClock clock(local(2026, 12, 13, 19, 30));
  app::SupportLogWriter writer(root.path(), clock);
  app::NetworkDebugLogStore store(writer, clock);
  // Plain entries go round the store but into the same writer, which lets the order be checked
  // across both ways in.
  writer.append("before");
  store.log_request("AuthService.Login", "AuthService.Login",
                    app::LogValue{{"email", "anna@example.com"}, {"password", "hunter2-secret"}}, "grpc");
  store.log_response("AuthService.Login", "AuthService.Login",
                     app::LogValue{{"accessToken", "eyJhbGciOiJIUzI1NiJ9.payload-part.signature-part"}},
                     "grpc");
  writer.append("after");
  writer.flush();

  const std::string text = read_text(root / "support_20261213_19.log");
  // The secret values must not occur anywhere in the file, while the e-mail address checked at the
  // end stays readable.
  EXPECT_EQ(text.find("hunter2-secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("payload-part"), std::string::npos) << text;
  const auto request =
      text.find("REQ 13.12.2026 19:30:00.000000000\ngrpc AuthService.Login AuthService.Login\n{");
  const auto response =
      text.find("RES 13.12.2026 19:30:00.000000000\ngrpc AuthService.Login AuthService.Login\n{");
  ASSERT_NE(request, std::string::npos) << text;
  ASSERT_NE(response, std::string::npos) << text;
  EXPECT_LT(text.find("before"), request);
  EXPECT_LT(request, response);
  EXPECT_LT(response, text.find("after"));
  EXPECT_NE(text.find("anna@example.com"), std::string::npos) << text;
}

TEST(SupportLogWriter, ReadsCurrentFilesInHourOrder) {
  test::TempDir root;
  test::FakeClock clock(local(2026, 12, 13, 19, 30));
  write_text(root / "support_20261213_18.log", "b\n\n");
  // This hour began 24 and a half hours before the clock's time, so the file is past the limit and
  // must not be returned.
  write_text(root / "support_20261212_19.log", "too old\n\n");
  write_text(root / "notes.txt", "not a log");
  app::SupportLogWriter writer(root.path(), clock);
  writer.append("c");
  // No flush comes before this call, so reading has to include the entry that was just queued.
  const auto files = test::run_task(writer.read_files());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "support_20261213_18.log");
  EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), "b\n\n");
  EXPECT_EQ(files[1].name, "support_20261213_19.log");
  EXPECT_EQ(std::string(files[1].bytes.begin(), files[1].bytes.end()), "c\n\n");
}

TEST(SupportLogArchive, WithoutLogFilesHoldsDescriptionAndReadme) {
  test::TempDir root;
  test::FakeClock clock(local(2026, 12, 13, 19));
  // The directory does not exist, which counts as having no logs and not as a failure.
  app::SupportLogWriter writer(root / "none", clock);
  // A server version of blanks only is reported as "unknown"; the archive takes its date from the
  // writer's clock.
  const auto archive = test::run_task(writer.build_daily_archive("  "));
  EXPECT_EQ(archive.name, "quenlo-logs-20261213.zip");
  const auto entries = unzip(archive.bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "client-info.txt");
  EXPECT_EQ(entries[0].second, "app_version: 1.12.0\napp_type: linux\nserver_version: unknown\n");
  EXPECT_EQ(entries[1],
            std::make_pair(std::string("README.txt"),
                           std::string("No application logs were recorded in the last 24 hours.\n")));
}

TEST(SupportLogArchive, MarksEveryLogFileOnceOldestFirst) {
  test::TempDir root;
  test::FakeClock clock(local(2026, 12, 13, 19, 5));
  write_text(root / "support_20261213_18.log", "REQ one\n\n");
  write_text(root / "support_notes.log", "{quenlo=\"1.5.3\"}\nalready marked\n");
  app::SupportLogWriter writer(root.path(), clock);
  writer.append("REQ two");
  // The temporary archive lives until the end of the full expression, so its bytes are valid while
  // unzip reads them.
  const auto entries = unzip(test::run_task(writer.build_daily_archive(" 2.4.0 ")).bytes);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].second, "app_version: 1.12.0\napp_type: linux\nserver_version: 2.4.0\n");
  EXPECT_EQ(entries[1], std::make_pair(std::string("support_20261213_18.log"),
                                       std::string("{quenlo=\"1.5.3\"}\nREQ one\n\n")));
  EXPECT_EQ(entries[2], std::make_pair(std::string("support_20261213_19.log"),
                                       std::string("{quenlo=\"1.5.3\"}\nREQ two\n\n")));
  // The file that already starts with the marker gets no second one, and having no hour it comes
  // after the dated files.
  EXPECT_EQ(entries[3], std::make_pair(std::string("support_notes.log"),
                                       std::string("{quenlo=\"1.5.3\"}\nalready marked\n")));
}

TEST(SupportLogArchive, PrefixingLooksAtTheNameAndTheVeryStart) {
  auto entry = [](std::string name, std::string text) {
    // The bytes come first in the structure and the name second, the reverse of the parameters.
    return app::NamedBytes{app::Bytes(text.begin(), text.end()), name};
  };
  auto text = [](const app::NamedBytes& e) { return std::string(e.bytes.begin(), e.bytes.end()); };
  const auto out = app::prefix_quenlo_log_entries({
      entry("A.LOG", "x"),
      entry("b.log", "\xEF\xBB\xBF{quenlo=\"1.5.2\"}\ny"),
      entry("c.log", " {quenlo=\"1.5.3\"}\nz"),
      entry("d.txt", "w"),
  });
  // The extension is matched without regard to case, so A.LOG is marked like the others.
  EXPECT_EQ(text(out[0]), "{quenlo=\"1.5.3\"}\nx");
  EXPECT_EQ(text(out[1]), "\xEF\xBB\xBF{quenlo=\"1.5.2\"}\ny");
  // The leading space means the old marker is not at the very start, so a new one is added in
  // front; b.log keeps its older version because only a byte order mark precedes it.
  EXPECT_EQ(text(out[2]), "{quenlo=\"1.5.3\"}\n {quenlo=\"1.5.3\"}\nz");
  EXPECT_EQ(text(out[3]), "w");
}

}  // namespace
