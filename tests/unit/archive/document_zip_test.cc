/*
 * Tests the writing side: choosing entry names that do not collide, and building ZIP archives in
 * memory or on disk. The results are checked three ways: by reading central-directory fields
 * directly, by running unzip or 7z on the archive, and by listing it with the project's own
 * decoder. The name tests need no tool.
 */
#include "app/helpers/utils/archive/document_zip.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"
#include "app/helpers/utils/archive/document_archive.h"
#include "app/helpers/utils/archive/zip_writer.h"
#include "tests/unit/archive/archive_fixtures.h"

namespace app {
namespace {

using archive_test::find_signatures;
using archive_test::read_file;
using archive_test::run;
using archive_test::to_bytes;
using archive_test::to_string;

// `expected` holds the results in the order of `names`, one for each.
struct UniqueCase {
  std::vector<std::string> names;
  std::vector<std::string> expected;
};

void PrintTo(const UniqueCase& c, std::ostream* os) {
  for (const auto& n : c.names) *os << '"' << n << "\" ";
}

class UniqueArchiveEntryName : public testing::TestWithParam<UniqueCase> {};

// The set receives the returned name, not the requested one. That is why README, README, "README
// (2)" ends in "README (2) (2)": the second call has already taken the third name.
TEST_P(UniqueArchiveEntryName, NamesInTurn) {
  std::unordered_set<std::string> used;
  std::vector<std::string> got;
  for (const auto& name : GetParam().names) {
    got.push_back(unique_archive_entry_name(name, used));
    used.insert(got.back());
  }
  EXPECT_EQ(got, GetParam().expected);
}

// Directory parts are cut at either separator before names are compared, so "docs/x.pdf" and
// "other\\x.pdf" collide. The counter goes before the extension, and an empty stem becomes "file"
// once a counter is needed. The string with NULs is given its length, 13, because a plain literal
// would end at the first one; dropping two NULs and an escape leaves 10 characters.
INSTANTIATE_TEST_SUITE_P(
    Collisions, UniqueArchiveEntryName,
    testing::Values(
        UniqueCase{{"a.txt", "a.txt", "a.txt"}, {"a.txt", "a (2).txt", "a (3).txt"}},
        UniqueCase{{"docs/x.pdf", "other\\x.pdf"}, {"x.pdf", "x (2).pdf"}},
        UniqueCase{{"", "  "}, {"file", "file (2)"}},
        UniqueCase{{".bashrc", ".bashrc"}, {".bashrc", "file (2).bashrc"}},
        UniqueCase{{"README", "README", "README (2)"}, {"README", "README (2)", "README (2) (2)"}},
        // Names that would be directories when unpacked become plain files.
        UniqueCase{{".", "..", "dir/"}, {"file", "file (2)", "file (3)"}},
        // Control characters go: a NUL would end the name when unpacked
        // (a fuzz run's input).
        UniqueCase{{std::string("C\0\0x.txt\x1b[31m", 13), std::string("\0", 1)}, {"Cx.txt[31m", "file"}}));

// A long name (the input a fuzz run found) is cut to 255 bytes on a
// character boundary, its extension kept, and stays unique.
TEST(UniqueArchiveEntryNameLength, LongNamesFitInAFileName) {
  std::string long_name;
  // One phrase is 24 two-byte letters and 4 spaces, 52 bytes, so the name reaches 12 × 52 + 4 =
  // 628 bytes, far over the limit.
  for (int i = 0; i < 12; ++i) long_name += "Очень длинное имя документа ";
  long_name += ".pdf";
  std::unordered_set<std::string> used;
  // From the second round on the name also needs a counter, which has to fit within the 255 bytes
  // together with the extension.
  for (int i = 0; i < 3; ++i) {
    const std::string name = unique_archive_entry_name(long_name, used);
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_TRUE(name.ends_with(".pdf")) << name;
    EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) << name;
    EXPECT_TRUE(name.starts_with("Очень длинное имя")) << name;
    EXPECT_FALSE(used.contains(name)) << name;
    used.insert(name);
  }
  // An extension that leaves no room is cut with the rest, also when its
  // bytes are no UTF-8 ("..." and stray continuation bytes came from a fuzz
  // run and were once cut down to "..").
  for (const std::string& name : {"a." + std::string(300, 'x'), "..." + std::string(300, '\x92')}) {
    const std::string cut = unique_archive_entry_name(name, {});
    // The lower bound shows that the cut takes little more than it must, instead of dropping the
    // whole oversized extension.
    EXPECT_GE(cut.size(), 250u);
    EXPECT_LE(cut.size(), 255u);
  }
}

// What the central directory says about each entry.
struct CentralInfo {
  std::string name;
  std::uint16_t flags;
  std::uint16_t method;
  // The upper 16 bits carry the Unix file mode.
  std::uint32_t external;
};

// Reads the fixed offsets of a central header: flags at 8, method at 10, name length at 28,
// external attributes at 38, and the name itself from 46.
std::vector<CentralInfo> central_infos(const Bytes& zip) {
  std::vector<CentralInfo> out;
  for (const std::size_t p : find_signatures(zip, 1, 2)) {
    const std::size_t n = read_u16(zip, p + 28);
    out.push_back({std::string(zip.begin() + p + 46, zip.begin() + p + 46 + n), read_u16(zip, p + 8),
                   read_u16(zip, p + 10), read_u32(zip, p + 38)});
  }
  return out;
}

// The third entry repeats a name and has no content, so one archive covers renaming, an empty file
// and a non-ASCII name.
TEST(ZipNamedFiles, BuildsAnArchiveThatOtherToolsAccept) {
  REQUIRE_TOOL("unzip");
  const std::vector<NamedBytes> entries = {
      {to_bytes(std::string(5000, 'a') + "tail"), "report.txt"},
      {to_bytes("второй"), "docs/отчёт.txt"},
      {{}, "report.txt"},
  };
  const std::time_t before = std::time(nullptr);
  const Bytes zip = zip_named_files(entries);

  const auto infos = central_infos(zip);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].name, "report.txt");
  EXPECT_EQ(infos[1].name, "отчёт.txt");
  EXPECT_EQ(infos[2].name, "report (2).txt");
  for (const auto& info : infos) {
    EXPECT_EQ(info.method, 8) << info.name;
    // 0100644 is a regular file, readable by everyone and writable by its owner.
    EXPECT_EQ(info.external >> 16, 0100644u) << info.name;
  }
  EXPECT_EQ(infos[0].flags & 0x800, 0);
  EXPECT_EQ(infos[1].flags & 0x800, 0x800) << "non-ASCII names are marked UTF-8";

  test::TempDir dir;
  archive_test::write_file(dir / "out.zip", zip);
  EXPECT_TRUE(run({"unzip", "-tq", "out.zip"}, dir.path()));
  ASSERT_TRUE(run({"unzip", "-q", "out.zip", "-d", "x"}, dir.path()));
  EXPECT_EQ(read_file(dir / "x" / "report.txt"), entries[0].bytes);
  EXPECT_EQ(read_file(dir / "x" / "отчёт.txt"), entries[1].bytes);
  EXPECT_TRUE(read_file(dir / "x" / "report (2).txt").empty());
  const auto listed = decode_document_archive(zip, "application/zip", "bundle.zip");
  ASSERT_EQ(listed.size(), 3u);
  // The decoder sorts by path, not by the order of packing: the space in "report (2).txt" (0x20)
  // comes before the dot in "report.txt" (0x2E), and the Cyrillic name starts with a higher byte.
  EXPECT_EQ(listed[0].path(), "report (2).txt");
  EXPECT_EQ(listed[1].path(), "report.txt");
  EXPECT_EQ(listed[2].path(), "отчёт.txt");
  EXPECT_EQ(*listed[2].read_bytes(), entries[1].bytes);
  // The timestamp Info-ZIP restores is the time of packing.
  const auto modified = std::filesystem::last_write_time(dir / "x" / "report.txt");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::file_clock::to_sys(modified).time_since_epoch())
                           .count();
  // ZIP's basic time field counts in steps of two seconds, hence the one-second margin at both
  // ends.
  EXPECT_GE(seconds, before - 1);
  EXPECT_LE(seconds, std::time(nullptr) + 1);
}

TEST(ZipNamedFiles, NoEntriesGiveAnEmptyArchive) {
  REQUIRE_TOOL("7z");
  const Bytes zip = zip_named_files({});
  // An archive without entries is just the 22-byte end record, so its signature stands at offset
  // 0.
  ASSERT_EQ(zip.size(), 22u);
  EXPECT_EQ(read_u32(zip, 0), 0x06054b50u);
  test::TempDir dir;
  archive_test::write_file(dir / "empty.zip", zip);
  EXPECT_TRUE(run({"7z", "t", "empty.zip"}, dir.path()));
}

TEST(ZipNamedFiles, WritesAFileOnlyWhenComplete) {
  REQUIRE_TOOL("unzip");
  test::TempDir dir;
  const std::vector<NamedBytes> entries = {{to_bytes("client"), "client-info.txt"}};
  write_zip_named_files(entries, dir / "logs.zip");
  // The parent directory is missing: the writer reports an error and does not create it.
  EXPECT_THROW(write_zip_named_files(entries, dir / "missing" / "logs.zip"), ZipWriteError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // Nothing but the finished archive is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  EXPECT_TRUE(run({"unzip", "-tq", "logs.zip"}, dir.path()));
  ASSERT_TRUE(archive_test::run_shell("unzip -p logs.zip client-info.txt > got", dir.path()));
  EXPECT_EQ(read_file(dir / "got"), to_bytes("client"));
}

TEST(ZipWriter, UsesZip64RecordsPastTheEntryCountOfPlainZip) {
  REQUIRE_TOOL("7z");
  MemoryZipSink sink;
  ZipWriter writer(sink);
  const Bytes content = to_bytes("x");
  // The plain end record counts entries in 16 bits, at most 65535, so 70000 forces the ZIP64 form.
  const std::size_t count = 70000;
  for (std::size_t i = 0; i < count; ++i) {
    writer.add({"f" + std::to_string(i), content, 0600, false, 0});
  }
  // finish comes before take, because the end records searched for below follow the last entry.
  writer.finish();
  const Bytes zip = sink.take();
  // PK\6\6 marks the ZIP64 end record and PK\6\7 the locator that points to it; one of each is
  // expected.
  EXPECT_EQ(find_signatures(zip, 6, 6).size(), 1u);
  EXPECT_EQ(find_signatures(zip, 6, 7).size(), 1u);
  test::TempDir dir;
  archive_test::write_file(dir / "many.zip", zip);
  EXPECT_TRUE(run({"7z", "t", "many.zip"}, dir.path()));
  EXPECT_TRUE(
      run({"/bin/sh", "-c", "7z l -slt many.zip | grep -c '^Path = f' | grep -qx 70000"}, dir.path()));
}

}  // namespace
}  // namespace app
