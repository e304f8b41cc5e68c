/*
 * Exercises the reader that recognizes an archive, lists its files and hands out their contents.
 * The first part feeds plain functions with tables of names and leading bytes; the rest builds
 * real archives with command-line tools in a temporary directory, decodes them and compares the
 * entries with the files they were packed from. Expected failures go through key_of, which turns
 * the thrown exception into its key. Later tests rewrite header fields of a finished ZIP, or pack
 * long runs of zeros, to see where decoding stops. A test is skipped when a tool it asks for is
 * missing.
 */
#include "app/helpers/utils/archive/document_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/archive/archive_fixtures.h"

namespace app {
namespace {

using archive_test::find_signatures;
using archive_test::read_file;
using archive_test::run;
using archive_test::run_shell;
using archive_test::to_bytes;

// Runs `f` and returns the key of the DocumentArchiveException it throws. A call that succeeds
// gives the text "no failure", so a missing exception shows up as a readable mismatch; an
// exception of another type passes through and fails the test.
std::string key_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const DocumentArchiveException& e) {
    return e.key();
  }
  return "no failure";
}

// Keeps the order of the listing, so comparing the result with a literal vector checks the sorting
// as well as the names.
std::vector<std::string> paths_of(const std::vector<DocumentArchiveEntry>& entries) {
  std::vector<std::string> paths;
  for (const auto& e : entries) paths.push_back(e.path());
  return paths;
}

// Pads the magic with zeros up to `size`, since very short content is not recognized: {'P', 'K'}
// becomes 8 bytes and counts as ZIP, while the bare three bytes of the "short.bin" row do not.
Bytes with_magic(std::initializer_list<std::uint8_t> magic, std::size_t size = 8) {
  Bytes b(std::max(size, magic.size()), 0);
  std::copy(magic.begin(), magic.end(), b.begin());
  return b;
}

// A TAR header carries "ustar" at offset 257, so 257 + 5 = 262 bytes is the shortest content that
// holds the whole mark.
Bytes tar_magic() {
  Bytes b(262, 0);
  std::copy_n("ustar", 5, b.begin() + 257);
  return b;
}

struct KindCase {
  std::string content_type;
  std::string name;
  Bytes bytes;
  // Empty when neither the bytes, the name nor the content type should lead to a kind.
  std::optional<DocumentArchiveKind> kind;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing row in place of a
// raw byte dump of the struct.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << '"' << c.content_type << "\" \"" << c.name << '"';
}

class DocumentArchiveKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(DocumentArchiveKindTest, Detects) {
  const auto& c = GetParam();
  EXPECT_EQ(document_archive_kind(c.content_type, c.name, c.bytes), c.kind);
}

using K = DocumentArchiveKind;
// The rows fix the precedence: gzip bytes under the name "report.zip" give gzip, so content beats
// the name. With no bytes the name decides, after trimming and without regard to case, and the
// content type serves when the name says nothing. 7z is recognized by its bytes, but the name
// "a.7z" alone gives no kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentArchiveKindTest,
    testing::Values(KindCase{"", "report.zip", with_magic({0x1F, 0x8B}), K::gzip},
                    KindCase{"", "data.bin", with_magic({'P', 'K'}), K::zip},
                    KindCase{"", "short.bin", Bytes{'P', 'K', 3}, std::nullopt},
                    KindCase{"", "x", with_magic({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), K::seven_z},
                    KindCase{"", "x", with_magic({'B', 'Z', 'h'}), K::bzip2},
                    KindCase{"", "x", with_magic({0xFD, '7', 'z', 'X', 'Z', 0}), K::xz},
                    KindCase{"", "x", tar_magic(), K::tar}, KindCase{"", "a.7z", {}, std::nullopt},
                    KindCase{"", "Backup.TAR.GZ", {}, K::gzip}, KindCase{"", "dump.tbz", {}, K::bzip2},
                    KindCase{"", "logs.txz", {}, K::xz}, KindCase{"", " photos.ZIP ", {}, K::zip},
                    KindCase{"application/gzip", "x", {}, K::gzip},
                    KindCase{"application/zip", "x", {}, K::zip},
                    KindCase{"application/x-bzip2", "x", {}, K::bzip2},
                    KindCase{"application/x-xz", "x", {}, K::xz},
                    KindCase{"Application/X-TAR", "x", {}, K::tar},
                    KindCase{"text/plain", "notes.txt", {}, std::nullopt}));

// The result is trimmed and in lower case, without the leading dot. Two parts survive for a
// compressed TAR, so "Backup.TAR.GZ" gives "tar.gz" where the last dot alone would give "gz". No
// dot, or nothing after it, gives an empty string.
TEST(DocumentArchiveExtension, KeepsTheCompressedTarEndings) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"Backup.TAR.GZ", "tar.gz"},
                                                                  {"a.tar.bz2", "tar.bz2"},
                                                                  {"a.tar.xz", "tar.xz"},
                                                                  {"a.tgz", "tgz"},
                                                                  {" Photos.ZIP ", "zip"},
                                                                  {"noext", ""},
                                                                  {"ends.", ""},
                                                                  {"a.gz", "gz"}};
  for (const auto& [name, extension] : cases) EXPECT_EQ(document_archive_extension(name), extension) << name;
}

// Backslashes count as separators, and empty or "." components are dropped, so "a//b/./c" becomes
// "a/b/c". A ".." component refuses the whole path instead of being resolved: "a/../b" gives no
// value, not "b". A path with nothing left is refused too, while "..." is an ordinary name.
TEST(SanitizeArchiveEntryPath, KeepsPathsInsideTheArchive) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"dir/file.txt", "dir/file.txt"},
      {"\\dir\\file.txt", "dir/file.txt"},
      {"/abs/x", "abs/x"},
      {"a//b/./c", "a/b/c"},
      {"././x", "x"},
      {"  spaced name  ", "spaced name"},
      {"...", "..."},
      {"../etc/passwd", std::nullopt},
      {"a/../b", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(sanitize_archive_entry_path(name), path) << name;
}

// Gives each test a fresh directory with a small tree `d` to pack, plus notes.txt beside it for
// the single-file cases.
class ArchiveFiles : public testing::Test {
 protected:
  // The tree covers a nested directory, a non-ASCII name, and 2000 equal bytes that compress well.
  // A test that adds files under `d` changes what the tools pack, while expect_tree still expects
  // just these three.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "d" / "sub");
    archive_test::write_file(dir_ / "d" / "b.txt", std::string("bee"));
    archive_test::write_file(dir_ / "d" / "A.txt", std::string(2000, 'a'));
    archive_test::write_file(dir_ / "d" / "sub" / "Сеть.txt", std::string("sea"));
    archive_test::write_file(dir_ / "notes.txt", std::string("plain notes\n"));
  }

  // Runs `command` in the fixture directory and returns the bytes of `file`. The check is an
  // EXPECT because an ASSERT needs a function returning void; after a failed command the read
  // still goes ahead.
  Bytes make(const std::string& command, const std::string& file) {
    EXPECT_TRUE(run_shell(command, dir_.path())) << command;
    return read_file(dir_ / file);
  }

  // Passes an empty content type, so that the kind has to come from the bytes or from `name`.
  std::vector<DocumentArchiveEntry> decode(const Bytes& bytes, const std::string& name,
                                           const std::optional<std::string>& password = std::nullopt) {
    return decode_document_archive(bytes, "", name, password);
  }

  // Checks the listing against the files on disk, in sorted order, whatever order the tool stored
  // them in. The ASSERT leaves this helper when the paths differ, which keeps entries[2] below
  // within range.
  void expect_tree(const std::vector<DocumentArchiveEntry>& entries) {
    ASSERT_EQ(paths_of(entries), (std::vector<std::string>{"d/A.txt", "d/b.txt", "d/sub/Сеть.txt"}));
    for (const auto& e : entries) {
      EXPECT_EQ(*e.read_bytes(), read_file(dir_ / e.path())) << e.path();
      EXPECT_EQ(e.size(), e.read_bytes()->size());
    }
    EXPECT_EQ(entries[2].name(), "Сеть.txt");
  }

  test::TempDir dir_;
};

// Each archive is decoded under a name other than its file name in most rows, to separate what the
// content tells from what the name tells.
TEST_F(ArchiveFiles, ListsTarArchivesAndCompressedTars) {
  REQUIRE_TOOL("tar");
  // expect_tree has no "d/link", so a symbolic link stored in the archive must not be listed.
  std::filesystem::create_symlink("b.txt", dir_ / "d" / "link");
  expect_tree(decode(make("tar cf t.tar d", "t.tar"), "t.tar"));
  expect_tree(decode(make("tar czf t.tgz d", "t.tgz"), "backup.tar.gz"));
  // Nothing in "anything.bin" hints at an archive: the bzip2 magic has to be found first, and then
  // the TAR inside the decompressed data.
  expect_tree(decode(make("tar cjf t.tbz d", "t.tbz"), "anything.bin"));
  expect_tree(decode(make("tar cJf t.txz d", "t.txz"), "logs.txz"));
}

// A compressed stream that is not a TAR is listed as a single entry whose path is derived from the
// archive's own name.
TEST_F(ArchiveFiles, ListsAPlainStreamAsOneFile) {
  REQUIRE_TOOL("gzip");
  REQUIRE_TOOL("bzip2");
  REQUIRE_TOOL("xz");
  const Bytes content = read_file(dir_ / "notes.txt");
  struct Case {
    std::string command, file, name, path;
  };
  // Rows run in order: the first creates notes.txt.gz and the "true" rows read it again under
  // other names. The -k option keeps notes.txt for the later commands. The path is the last
  // component, split at both separators, minus the compression ending; "...gz" would leave "..",
  // so it falls back to "file" just as ".gz" does.
  const std::vector<Case> cases = {
      {"gzip -k notes.txt", "notes.txt.gz", "notes.txt.gz", "notes.txt"},
      {"true", "notes.txt.gz", ".gz", "file"},
      {"true", "notes.txt.gz", "a/b\\Weird.TXT.GZ", "Weird.TXT"},
      {"true", "notes.txt.gz", "...gz", "file"},
      {"bzip2 -k notes.txt", "notes.txt.bz2", "dump.bz2", "dump"},
      {"xz -k notes.txt", "notes.txt.xz", "notes.xz", "notes"},
  };
  for (const auto& c : cases) {
    const auto entries = decode(make(c.command, c.file), c.name);
    ASSERT_EQ(paths_of(entries), std::vector<std::string>{c.path}) << c.name;
    EXPECT_EQ(entries[0].size(), content.size());
    EXPECT_EQ(*entries[0].read_bytes(), content);
  }
  // A name that promises a TAR hands the content to the TAR reader.
  EXPECT_EQ(key_of([&] { decode(read_file(dir_ / "notes.txt.bz2"), "dump.tbz"); }), archive_keys::kFailed);
}

// The -y option stores the link itself instead of the file it points to, so expect_tree also
// proves that links in a ZIP are left out.
TEST_F(ArchiveFiles, ListsPlainZipArchivesLazily) {
  REQUIRE_TOOL("zip");
  std::filesystem::create_symlink("b.txt", dir_ / "d" / "link");
  const auto entries = decode(make("zip -qry t.zip d", "t.zip"), "t.zip");
  expect_tree(entries);
  // Compares the two returned results themselves, without dereferencing them as expect_tree does.
  EXPECT_EQ(entries[0].read_bytes(), entries[0].read_bytes()) << "the same bytes at every call";
}

// The preview reads an entry on worker threads, and a reopened entry can be
// read while the first read still decodes: copies of one entry read at once
// all get the one decoded content, and the archive bytes outlive every read.
TEST_F(ArchiveFiles, ReadsCopiesOfOneEntryFromManyThreadsAtOnce) {
  REQUIRE_TOOL("zip");
  REQUIRE_TOOL("tar");
  // Random bytes do not compress, so the archived entry stays near 3 MiB and gives the overlapping
  // reads some work.
  ASSERT_TRUE(run_shell("head -c 3M /dev/urandom > big.bin", dir_.path()));
  const Bytes content = read_file(dir_ / "big.bin");
  struct Case {
    std::string command, file;
  };
  for (const Case& c :
       {Case{"zip -q big.zip big.bin", "big.zip"}, Case{"tar cf big.tar big.bin", "big.tar"}}) {
    const Bytes archive = make(c.command, c.file);
    // Decoding again in each round gives a new entry, so its first read is raced three times
    // rather than once.
    for (int round = 0; round < 3; ++round) {
      constexpr int kReaders = 8;
      // Only the entry's copies keep the archive: the listing holds a copy
      // of the caller's bytes and goes before the reads.
      DocumentArchiveEntry entry = decode(archive, c.file).at(0);
      std::vector<DocumentArchiveEntry::Content> got(kReaders);
      // Holds every reader until all eight have arrived, so that the reads start together instead
      // of one after another as the threads are created.
      std::latch start(kReaders);
      std::vector<std::thread> readers;
      for (int i = 0; i < kReaders; ++i) {
        // Each thread owns its copy of the entry and writes to its own slot of `got`, which was
        // sized beforehand, so the test itself needs no lock.
        readers.emplace_back([&got, &start, copy = entry, i] {
          start.arrive_and_wait();
          got[i] = copy.read_bytes();
        });
      }
      // Joining comes before any look at `got`: it orders the readers' writes before the checks
      // below.
      for (auto& t : readers) t.join();
      for (int i = 0; i < kReaders; ++i) {
        ASSERT_TRUE(got[i]) << c.file << " reader " << i;
        EXPECT_EQ(got[i], got[0]) << c.file << " reader " << i << " got bytes of its own";
      }
      EXPECT_EQ(*got[0], content) << c.file;
    }
  }
}

// Separates the failure keys: a recognized format that cannot be listed, input with nothing to
// list, and content that does not parse. The last three kFailed cases differ in whether name or
// bytes suggest an archive.
TEST_F(ArchiveFiles, RefusesWhatItCannotList) {
  REQUIRE_TOOL("7z");
  EXPECT_EQ(key_of([&] { decode(make("7z a -t7z a.7z notes.txt", "a.7z"), "a.7z"); }),
            archive_keys::kUnsupportedFormat);
  EXPECT_EQ(key_of([&] { decode(Bytes{}, "a.zip"); }), archive_keys::kEmpty);
  EXPECT_EQ(key_of([&] { decode(to_bytes("just text"), "notes.txt"); }), archive_keys::kFailed);
  EXPECT_EQ(key_of([&] { decode(to_bytes("not a gzip stream"), "notes.gz"); }), archive_keys::kFailed);
  EXPECT_EQ(key_of([&] { decode(to_bytes("PK but nothing else"), "a.zip"); }), archive_keys::kFailed);
  // zip -r stores entries for the directories themselves, so the archive is valid and not empty,
  // yet it holds no file to list.
  std::filesystem::create_directories(dir_ / "empty" / "inner");
  EXPECT_EQ(key_of([&] { decode(make("zip -qr dirs.zip empty", "dirs.zip"), "dirs.zip"); }),
            archive_keys::kEmpty);
}

// The -P option is needed because tar otherwise strips the leading ".." part from member names.
// One climbing name starts with "..", the other hides it behind "d/"; both are dropped while
// d/b.txt between them is still listed, so a bad name does not fail the archive.
TEST_F(ArchiveFiles, SkipsEntriesThatClimbOut) {
  REQUIRE_TOOL("tar");
  archive_test::write_file(dir_ / "evil", std::string("evil"));
  const auto entries = decode(make("tar cPf e.tar --transform 's,^evil,../evil,' evil d/b.txt "
                                   "&& tar rPf e.tar --transform 's,^evil,d/../evil,' evil",
                                   "e.tar"),
                              "e.tar");
  EXPECT_EQ(paths_of(entries), std::vector<std::string>{"d/b.txt"});
}

TEST_F(ArchiveFiles, AsksForAndChecksThePassword) {
  REQUIRE_TOOL("zip");
  REQUIRE_TOOL("7z");
  const Bytes zip = make("zip -qr -P secret t.zip d", "t.zip");
  const Bytes aes = make("7z a -tzip -mem=AES256 -psecret a.zip d", "a.zip");
  // Traditional and AES encryption must behave alike. No password and an empty one both ask for a
  // password; a non-empty one that does not fit reports a wrong one.
  for (const Bytes* archive : {&zip, &aes}) {
    EXPECT_TRUE(zip_archive_requires_password(*archive));
    EXPECT_EQ(key_of([&] { decode(*archive, "t.zip"); }), archive_keys::kPasswordRequired);
    EXPECT_EQ(key_of([&] { decode(*archive, "t.zip", ""); }), archive_keys::kPasswordRequired);
    EXPECT_EQ(key_of([&] { decode(*archive, "t.zip", "wrong"); }), archive_keys::kPasswordWrong);
    expect_tree(decode(*archive, "t.zip", "secret"));
    // Surrounding blanks are tried away through the platform reader.
    expect_tree(decode(*archive, "t.zip", "  secret "));
  }
}

TEST_F(ArchiveFiles, TellsEncryptionByDirectoryOrLocalHeaders) {
  REQUIRE_TOOL("zip");
  const Bytes plain = make("zip -qr p.zip d", "p.zip");
  const Bytes locked = make("zip -qr -P secret t.zip d", "t.zip");
  EXPECT_FALSE(zip_archive_requires_password(plain));
  // A ZIP local header has 30 fixed bytes, so a prefix of 29 holds neither the directory nor one
  // complete local header, and the answer is no.
  EXPECT_FALSE(zip_archive_requires_password(Bytes(locked.begin(), locked.begin() + 29)));
  // Bytes after the end record hide the directory; the local headers decide.
  Bytes trailing = locked;
  trailing.push_back(0);
  EXPECT_TRUE(zip_archive_requires_password(trailing));
  Bytes plain_trailing = plain;
  plain_trailing.push_back(0);
  EXPECT_FALSE(zip_archive_requires_password(plain_trailing));
}

// Decompression bombs end in a clean failure, never in exhausted memory.
TEST_F(ArchiveFiles, StopsStreamsPastTheLimit) {
  REQUIRE_TOOL("bzip2");
  // Nine 30 MiB streams of zeros, concatenated: a few hundred bytes.
  const Bytes bomb = make(
      "head -c 30M /dev/zero | bzip2 -9 > p.bz2 && for i in 1 2 3 4 5 6 7 8 9; do cat p.bz2; done > bomb.bz2",
      "bomb.bz2");
  // Shows that the input itself is tiny, so the refusal below must come from the decoded size: 9 ×
  // 30 = 270 MiB. A decoder that stopped after the first stream would return 30 MiB and no
  // failure.
  ASSERT_LT(bomb.size(), 4096u);
  EXPECT_EQ(key_of([&] { decode(bomb, "bomb.bz2"); }), archive_keys::kFailed);
  // Below the limit the same stream decodes.
  const auto one = decode(read_file(dir_ / "p.bz2"), "p.bz2");
  EXPECT_EQ(one.at(0).size(), 30u << 20);
}

// Listing succeeds with the declared size, and the failure comes when the entry is read. bzip2 is
// chosen for its ratio: deflate reaches about 1000 to 1, which would leave some 260 KiB and miss
// the 4096-byte bound.
TEST_F(ArchiveFiles, StopsZipEntriesPastTheLimit) {
  REQUIRE_TOOL("zip");
  const Bytes bomb = make("head -c 260M /dev/zero | zip -q -Z bzip2 bomb.zip -", "bomb.zip");
  ASSERT_LT(bomb.size(), 4096u);
  const auto entries = decode(bomb, "bomb.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size(), 260u << 20);
  EXPECT_EQ(key_of([&] { entries[0].read_bytes(); }), archive_keys::kFailed);

  // A declared size smaller than the content caps the entry too.
  Bytes lying = make("head -c 1M /dev/zero | zip -q lie.zip -", "lie.zip");
  // The uncompressed size sits at offset 22 of a local header and 24 of a central one. Both are
  // set to 1000 so that they agree with each other but not with the 1048576 bytes of content.
  for (const std::size_t p : find_signatures(lying, 3, 4)) archive_test::put_u32(lying, p + 22, 1000);
  for (const std::size_t p : find_signatures(lying, 1, 2)) archive_test::put_u32(lying, p + 24, 1000);
  const auto lie = decode(lying, "lie.zip");
  ASSERT_EQ(lie.size(), 1u);
  EXPECT_EQ(key_of([&] { lie[0].read_bytes(); }), archive_keys::kFailed);
}

TEST_F(ArchiveFiles, StopsEncryptedListingsPastTheLimit) {
  REQUIRE_TOOL("zip");
  // One encrypted 30 MiB entry whose central header is repeated ten times:
  // each copy opens, together they pass the limit.
  const Bytes base = make("head -c 30M /dev/zero | zip -q -P secret base.zip -", "base.zip");
  const auto central = find_signatures(base, 1, 2);
  ASSERT_EQ(central.size(), 1u);
  const std::size_t at = central[0];
  // A central header is 46 fixed bytes followed by name, extra field and comment, whose lengths
  // stand at offsets 28, 30 and 32.
  const std::size_t header_size =
      46 + std::size_t{read_u16(base, at + 28)} + read_u16(base, at + 30) + read_u16(base, at + 32);
  const Bytes header(base.begin() + at, base.begin() + at + header_size);
  // The end record is 22 bytes long when the archive has no comment.
  const Bytes end(base.end() - 22, base.end());
  // Keeps the one local entry, appends `copies` central headers that all point to it, and closes
  // with an adjusted end record.
  auto overlapping = [&](std::uint16_t copies) {
    Bytes bomb(base.begin(), base.begin() + at);
    for (std::uint16_t i = 0; i < copies; ++i) {
      Bytes copy = header;
      copy[46] = static_cast<std::uint8_t>('a' + i);  // the one-character name "-"
      bomb.insert(bomb.end(), copy.begin(), copy.end());
    }
    Bytes tail = end;
    // Offsets 8 and 10 hold the entry count for this disk and in total, 12 the directory's size
    // and 16 its start. They have to match the enlarged directory for it to be found and walked.
    archive_test::put_u16(tail, 8, copies);
    archive_test::put_u16(tail, 10, copies);
    archive_test::put_u32(tail, 12, static_cast<std::uint32_t>(header.size() * copies));
    archive_test::put_u32(tail, 16, static_cast<std::uint32_t>(at));
    bomb.insert(bomb.end(), tail.begin(), tail.end());
    return bomb;
  };
  const Bytes bomb = overlapping(10);
  ASSERT_LT(bomb.size(), 64u * 1024);
  EXPECT_EQ(key_of([&] { decode(bomb, "bomb.zip", "secret"); }), archive_keys::kFailed);
  // Two copies make 60 MiB and open, so it is the total of ten, 300 MiB, that is refused and not
  // the shared data. The paths "a" and "b" come from the central headers, as the local header
  // still says "-".
  EXPECT_EQ(paths_of(decode(overlapping(2), "two.zip", "secret")), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace app
