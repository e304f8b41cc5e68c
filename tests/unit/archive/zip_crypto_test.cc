/*
 * Tests the decoders for password-protected ZIP archives, traditional and AES. A password is first
 * expanded into the byte forms that different packers may have used, and a decoder returns either
 * the files of the archive or no value at all. Archives from zip and 7z show that real output
 * opens; hand-assembled ones set single header fields that no tool would write, to pin down which
 * mismatches are tolerated. Where a test needs an archive to decrypt, the helpers encrypt with the
 * password "secret".
 */
#include "app/helpers/utils/archive/zip_crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/helpers/utils/archive/codecs.h"
#include "app/helpers/utils/archive/zip_crc32.h"
#include "tests/unit/archive/archive_fixtures.h"

namespace app {
namespace {

using archive_test::assemble_zip;
using archive_test::encode_with_iconv;
using archive_test::find_signatures;
using archive_test::put_u32;
using archive_test::RawEntry;
using archive_test::read_file;
using archive_test::run;
using archive_test::to_bytes;
using archive_test::to_string;

// Six letters that take 12 bytes in UTF-8 and six different bytes in each Cyrillic code page, so
// the forms cannot be confused.
const std::string kCyrillic = "пароль";

Bytes bytes_of(const std::string& s) {
  return to_bytes(s);
}

std::vector<std::string> names_of(const std::vector<ZipCryptoEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(ZipCryptoPasswordKeys, GivesTheDistinctByteFormsInOrder) {
  // An empty password yields no key at all, whereas an ASCII one has the same bytes in every form
  // and collapses to a single key.
  EXPECT_TRUE(zip_crypto_password_keys("").empty());
  EXPECT_EQ(zip_crypto_password_keys("secret"), std::vector<Bytes>{bytes_of("secret")});
  // The code-page forms checked against iconv, an independent converter.
  EXPECT_EQ(zip_crypto_password_keys(kCyrillic),
            (std::vector<Bytes>{bytes_of(kCyrillic), bytes_of(encode_with_iconv(kCyrillic, "CP866")),
                                bytes_of(encode_with_iconv(kCyrillic, "CP1251")),
                                Bytes{0x3F, 0x30, 0x40, 0x3E, 0x3B, 0x4C}}));
  // These two letters lie outside the contiguous block of the other Russian letters, in Unicode as
  // in both code pages, so they check a mapping of their own. The last form is the low byte of
  // each code point: U+0401 and U+0451 give 0x01 and 0x51.
  EXPECT_EQ(zip_crypto_password_keys("Ёё"),
            (std::vector<Bytes>{bytes_of("Ёё"), Bytes{0xF0, 0xF1}, Bytes{0xA8, 0xB8}, Bytes{0x01, 0x51}}));
  // "é€": CP1252 keeps é and has € at 0x80; CP866 and CP1251 take the low
  // bytes of both, which then repeat as the last form.
  EXPECT_EQ(zip_crypto_password_keys("é€"),
            (std::vector<Bytes>{bytes_of("é€"), Bytes{0xE9, 0xAC}, Bytes{0xE9, 0x80}}));
  // The Russian letters alone: any other character, "№" among them, gives
  // its low byte in CP866 and CP1251 (and then the same as the low bytes).
  EXPECT_EQ(zip_crypto_password_keys("№1"), (std::vector<Bytes>{bytes_of("№1"), Bytes{0x16, '1'}}));
}

// Supplies files to pack with the real tools. Tests that end in expect_opened must pack all three,
// since it counts them.
class ToolArchive : public testing::Test {
 protected:
  void SetUp() override {
    // A long repetitive file gets deflated. The four bytes of tiny.txt cannot shrink, as even the
    // shortest deflate form of them takes six, which leaves a stored entry to cover as well.
    archive_test::write_file(dir_ / "notes.txt", std::string(3000, 'n') + "end of notes\n");
    archive_test::write_file(dir_ / "tiny.txt", std::string("tiny"));
    std::filesystem::create_directories(dir_ / "sub");
    archive_test::write_file(dir_ / "sub" / "deep.txt", std::string("deep content"));
  }

  // Looks up each entry's original by its name on disk, so a name and content mixed up between
  // entries would be noticed.
  void expect_opened(const std::optional<std::vector<ZipCryptoEntry>>& opened) {
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->size(), 3u) << "the directory entry is skipped";
    for (const auto& e : *opened) EXPECT_EQ(e.bytes, read_file(dir_ / e.name)) << e.name;
  }

  test::TempDir dir_;
};

class ZipCryptoCodePages : public ToolArchive, public testing::WithParamInterface<const char*> {};

// zip receives the raw code-page bytes as its password, while the decoder is given the UTF-8 text
// and has to arrive at those bytes through its own list of forms. A password one letter short must
// not open the archive, and the AES decoder declines it even with the right one.
TEST_P(ZipCryptoCodePages, OpensAnArchiveWhosePasswordWasEncodedThatWay) {
  REQUIRE_TOOL("zip");
  const std::string encoded = encode_with_iconv(kCyrillic, GetParam());
  ASSERT_TRUE(run({"zip", "-qr", "-P", encoded, "a.zip", "notes.txt", "tiny.txt", "sub"}, dir_.path()));
  const Bytes zip = read_file(dir_ / "a.zip");
  EXPECT_FALSE(zip_archive_uses_aes(zip));
  expect_opened(decode_zip_crypto_archive(zip, kCyrillic));
  EXPECT_FALSE(decode_zip_crypto_archive(zip, "парол").has_value());
  EXPECT_FALSE(decode_win_zip_aes_archive(zip, kCyrillic).has_value()) << "no AES entry";
}

INSTANTIATE_TEST_SUITE_P(Encodings, ZipCryptoCodePages, testing::Values("UTF-8", "CP866", "CP1251"));

class WinZipAes : public ToolArchive, public testing::WithParamInterface<const char*> {};

// Runs for the three AES key lengths. "Secret" differs from the password in case alone and must be
// refused.
TEST_P(WinZipAes, OpensWhat7zEncrypted) {
  REQUIRE_TOOL("7z");
  ASSERT_TRUE(run({"7z", "a", "-tzip", std::string("-mem=") + GetParam(), "-psecret", "a.zip", "notes.txt",
                   "tiny.txt", "sub"},
                  dir_.path()));
  const Bytes zip = read_file(dir_ / "a.zip");
  EXPECT_TRUE(zip_archive_uses_aes(zip));
  expect_opened(decode_win_zip_aes_archive(zip, "secret"));
  EXPECT_FALSE(decode_win_zip_aes_archive(zip, "Secret").has_value());
  EXPECT_FALSE(decode_zip_crypto_archive(zip, "secret").has_value()) << "AES entries are not traditional";
}

INSTANTIATE_TEST_SUITE_P(Strengths, WinZipAes, testing::Values("AES128", "AES192", "AES256"));

TEST_F(ToolArchive, ChecksTheCrcOnlyOfAe1Entries) {
  REQUIRE_TOOL("7z");
  ASSERT_TRUE(run({"7z", "a", "-tzip", "-mem=AES256", "-psecret", "a.zip", "tiny.txt"}, dir_.path()));
  Bytes zip = read_file(dir_ / "a.zip");
  const auto central = find_signatures(zip, 1, 2);
  ASSERT_EQ(central.size(), 1u);
  ASSERT_EQ(read_u32(zip, central[0] + 16), 0u) << "7z writes AE-2 (no CRC) here";
  ASSERT_TRUE(decode_win_zip_aes_archive(zip, "secret").has_value());

  // With a CRC the entry is AE-1 and the CRC is checked.
  put_u32(zip, central[0] + 16, zip_crc32(to_bytes("tiny")));
  EXPECT_TRUE(decode_win_zip_aes_archive(zip, "secret").has_value());
  put_u32(zip, central[0] + 16, zip_crc32(to_bytes("tinY")));
  EXPECT_FALSE(decode_win_zip_aes_archive(zip, "secret").has_value());
}

// 7z adds its AES entry to the archive that zip began, so both kinds stand side by side. The
// traditional decoder declines the whole archive, while the AES decoder opens the traditional
// entries along with its own.
TEST_F(ToolArchive, OpensAesAndTraditionalEntriesWithOneByteForm) {
  REQUIRE_TOOL("zip");
  REQUIRE_TOOL("7z");
  ASSERT_TRUE(run({"zip", "-qr", "-P", "secret", "b.zip", "notes.txt", "sub"}, dir_.path()));
  ASSERT_TRUE(run({"7z", "a", "-tzip", "-mem=AES128", "-psecret", "b.zip", "tiny.txt"}, dir_.path()));
  const Bytes zip = read_file(dir_ / "b.zip");
  EXPECT_FALSE(decode_zip_crypto_archive(zip, "secret").has_value());
  expect_opened(decode_win_zip_aes_archive(zip, "secret"));
}

TEST_F(ToolArchive, FindsDataByTheGapWhenHeadersCarryNoSizes) {
  REQUIRE_TOOL("zip");
  // Written to a pipe, zip adds data descriptors (with their signature).
  ASSERT_TRUE(archive_test::run_shell("zip -q -P secret - notes.txt tiny.txt > dd.zip", dir_.path()));
  Bytes zip = read_file(dir_ / "dd.zip");
  const auto local = find_signatures(zip, 3, 4);
  const auto central = find_signatures(zip, 1, 2);
  ASSERT_EQ(local.size(), 2u);
  ASSERT_EQ(central.size(), 2u);
  // Flag bit 3 says that a data descriptor follows the data.
  ASSERT_TRUE(read_u16(zip, local[0] + 6) & 8);
  // Clears the compressed size in the local headers (offset 18) and the central ones (offset 20).
  // The end of the data must then be worked out from where the next local header or the directory
  // begins, and that gap also holds the descriptor.
  for (const std::size_t p : local) put_u32(zip, p + 18, 0);
  for (const std::size_t p : central) put_u32(zip, p + 20, 0);

  const auto opened = decode_zip_crypto_archive(zip, "secret");
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(names_of(*opened), (std::vector<std::string>{"notes.txt", "tiny.txt"}));
  EXPECT_EQ((*opened)[0].bytes, read_file(dir_ / "notes.txt"));
  EXPECT_EQ((*opened)[1].bytes, read_file(dir_ / "tiny.txt"));
}

// A traditionally encrypted stored entry whose check byte is `check`.
RawEntry encrypted_entry(const Bytes& plain, std::uint8_t check, std::uint16_t time, std::uint16_t date) {
  RawEntry e;
  e.name = "doc.txt";
  e.data = archive_test::zip_crypto_encrypt(plain, "secret", check);
  // Bit 0 marks the entry as encrypted; `method` stays 0, so the content is stored.
  e.flags = 1;
  e.mod_time = time;
  e.mod_date = date;
  e.crc32 = zip_crc32(plain);
  // Includes the 12-byte encryption header: the one-byte content "x" gives 13 here but 1 as its
  // uncompressed size.
  e.compressed_size = static_cast<std::uint32_t>(e.data.size());
  e.uncompressed_size = static_cast<std::uint32_t>(plain.size());
  return e;
}

// The last byte of the encryption header lets a decoder test a password early. Any of three
// sources may supply it: the CRC, the time (0x1234 gives 0x12) or the date (0x5A21 gives 0x5A).
TEST(ZipCryptoCheckByte, AcceptsTheHighByteOfCrcTimeOrDate) {
  const Bytes plain = to_bytes("content of the document");
  const auto crc_high = static_cast<std::uint8_t>(zip_crc32(plain) >> 24);
  const std::uint16_t time = 0x1234;
  const std::uint16_t date = 0x5A21;
  // Keeps the three accepted values distinct, so that each pass of the loop proves its own source.
  ASSERT_NE(crc_high, 0x5A);
  ASSERT_NE(crc_high, 0x12);
  for (const std::uint8_t check : {crc_high, std::uint8_t{0x12}, std::uint8_t{0x5A}}) {
    const auto opened =
        decode_zip_crypto_archive(assemble_zip({encrypted_entry(plain, check, time, date)}), "secret");
    ASSERT_TRUE(opened.has_value()) << int{check};
    EXPECT_EQ((*opened)[0].bytes, plain);
  }
  // Password, content and CRC are all right here; the check byte alone causes the refusal.
  const std::uint8_t neither = 0x77;
  ASSERT_NE(crc_high, neither);
  EXPECT_FALSE(
      decode_zip_crypto_archive(assemble_zip({encrypted_entry(plain, neither, time, date)}), "secret"));
}

// Unencrypted entries go through the same decompression rules.
RawEntry plain_entry(std::string name, Bytes data, std::uint16_t method, std::uint32_t declared) {
  RawEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.method = method;
  e.compressed_size = static_cast<std::uint32_t>(e.data.size());
  // `declared` may differ from the real size on purpose. The CRC stays 0, and the rows below still
  // expect such entries to open.
  e.uncompressed_size = declared;
  return e;
}

TEST(ZipCryptoDecompression, TestsDeclaredSizesByMethod) {
  const Bytes text = to_bytes("some text that deflates, some text that deflates");
  const Bytes deflated = deflate_raw(text);
  // Check byte 0 matches the high byte of the zero time and date, so this companion entry always
  // opens and the outcome depends on the entry under test.
  const RawEntry locked = encrypted_entry(to_bytes("x"), 0, 0, 0);
  struct Case {
    const char* what;
    RawEntry entry;
    bool opens;
  };
  // A stored entry must have exactly its declared size. For deflate a declared 0 means that the
  // size is not known and passes, but any other mismatch is refused, as is a method the decoder
  // does not handle. One bad entry refuses the whole archive.
  const std::vector<Case> cases = {
      {"stored, exact size", plain_entry("a", text, 0, static_cast<std::uint32_t>(text.size())), true},
      {"stored, other size", plain_entry("a", text, 0, static_cast<std::uint32_t>(text.size() + 1)), false},
      {"deflate, exact size", plain_entry("a", deflated, 8, static_cast<std::uint32_t>(text.size())), true},
      {"deflate, no size", plain_entry("a", deflated, 8, 0), true},
      {"deflate, other size", plain_entry("a", deflated, 8, static_cast<std::uint32_t>(text.size() - 1)),
       false},
      {"unknown method", plain_entry("a", text, 14, static_cast<std::uint32_t>(text.size())), false},
  };
  for (const auto& c : cases) {
    // An encrypted entry beside it sends the archive down the decryption path.
    const auto opened = decode_zip_crypto_archive(assemble_zip({c.entry, locked}), "secret");
    EXPECT_EQ(opened.has_value(), c.opens) << c.what;
    if (opened && c.opens) {
      EXPECT_EQ((*opened)[0].bytes, text) << c.what;
    }
  }
}

// A trailing slash or backslash marks a directory. With nothing else in the archive the decoder
// returns no value rather than an empty list; beside a file, the directory is left out.
TEST(ZipCryptoDirectory, SkipsDirectoriesAndNeedsAFile) {
  const RawEntry dir = plain_entry("folder/", {}, 0, 0);
  const RawEntry dos_dir = plain_entry("folder\\", {}, 0, 0);
  EXPECT_FALSE(decode_zip_crypto_archive(assemble_zip({dir, dos_dir}), "secret").has_value());
  const auto opened =
      decode_zip_crypto_archive(assemble_zip({dir, encrypted_entry(to_bytes("x"), 0, 0, 0)}), "secret");
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(names_of(*opened), std::vector<std::string>{"doc.txt"});
}

// Moves the directory bounds of an archive into a ZIP64 end record, with or
// without the locator that points to it.
Bytes with_zip64_end(const Bytes& zip, bool with_locator) {
  // Takes the last 22 bytes as the end record, which holds as long as the archive has no comment.
  const std::size_t eocd = zip.size() - 22;
  Bytes out(zip.begin(), zip.begin() + eocd);
  const std::uint64_t record = out.size();
  // Room for the 56-byte ZIP64 record, the optional 20-byte locator and the 22-byte end record.
  Bytes tail(56 + (with_locator ? 20 : 0) + 22, 0);
  put_u32(tail, 0, 0x06064b50);
  // The record's own size field leaves out the signature and itself: 56 - 12 = 44.
  tail[4] = 44;
  // directory size and offset, 8 bytes each at 40 and 48
  put_u32(tail, 40, read_u32(zip, eocd + 12));
  put_u32(tail, 48, read_u32(zip, eocd + 16));
  std::size_t p = 56;
  if (with_locator) {
    put_u32(tail, p, 0x07064b50);
    // The locator stores the offset at which the ZIP64 record starts, which is where the old end
    // record stood.
    put_u32(tail, p + 8, static_cast<std::uint32_t>(record));
    put_u32(tail, p + 16, 1);
    p += 20;
  }
  std::copy(zip.begin() + eocd, zip.end(), tail.begin() + p);
  // 0xFFFFFFFF in the directory's size and offset tells a reader to take both from the ZIP64
  // record.
  put_u32(tail, p + 12, 0xFFFFFFFF);
  put_u32(tail, p + 16, 0xFFFFFFFF);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Both archives contain the ZIP64 record. Without the locator it is not looked for, the bounds
// stay at 0xFFFFFFFF, and the archive does not open.
TEST(ZipCryptoZip64, NeedsTheLocatorOfTheZip64EndRecord) {
  const Bytes zip = assemble_zip({encrypted_entry(to_bytes("x"), 0, 0, 0)});
  EXPECT_TRUE(decode_zip_crypto_archive(with_zip64_end(zip, true), "secret").has_value());
  EXPECT_FALSE(decode_zip_crypto_archive(with_zip64_end(zip, false), "secret").has_value());
}

}  // namespace
}  // namespace app
