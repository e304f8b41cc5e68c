// Fixtures for the archive tests: archives made at test time by the real
// tools (zip, 7z, tar, gzip, bzip2, xz), and a small ZIP assembler for the
// cases no tool makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/helpers/utils/archive/archive_types.h"
#include "tests/support/temp_dir.h"

namespace archive_test {

using app::Bytes;

bool have_tool(const std::string& name);

// Skips the current test, with a message, when a tool is missing.
#define REQUIRE_TOOL(name)                                                                  \
  do {                                                                                      \
    if (!::archive_test::have_tool(name)) GTEST_SKIP() << "tool not installed: " << (name); \
  } while (0)

// Runs a program (argument bytes passed unchanged) in `dir`; true on exit 0.
bool run(const std::vector<std::string>& argv, const std::filesystem::path& dir);
// Runs a shell command line in `dir`; true on exit 0.
bool run_shell(const std::string& command, const std::filesystem::path& dir);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
void write_file(const std::filesystem::path& path, const std::string& text);
Bytes to_bytes(const std::string& text);
std::string to_string(const Bytes& bytes);

// UTF-8 text converted by iconv to a code page ("CP866", "CP1251", ...).
std::string encode_with_iconv(const std::string& utf8, const char* code_page);

void put_u16(Bytes& b, std::size_t at, std::uint16_t v);
void put_u32(Bytes& b, std::size_t at, std::uint32_t v);

// Offsets of every central-directory header (signature PK\1\2) and local
// header (PK\3\4) in an archive, in file order.
std::vector<std::size_t> find_signatures(const Bytes& b, std::uint8_t third, std::uint8_t fourth);

// A hand-assembled ZIP entry; the fields go into both headers unchanged.
struct RawEntry {
  std::string name;
  Bytes data;  // exactly as stored after the local header
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t uncompressed_size = 0;
};
Bytes assemble_zip(const std::vector<RawEntry>& entries);

// Traditional PKWARE encryption of `plain` with the given 12th header byte.
Bytes zip_crypto_encrypt(const Bytes& plain, const std::string& password, std::uint8_t check_byte);

}  // namespace archive_test
