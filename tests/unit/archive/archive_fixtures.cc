/*
 * Runs external programs, moves bytes between files, strings and buffers, and builds ZIP archives
 * by hand for tests. `assemble_zip` writes the header values of its entries as given, so an
 * archive can state sizes or checksums that its data does not have. Encrypted bytes from
 * `zip_crypto_encrypt` can serve as the data of such an entry, and a finished archive can be
 * altered by finding a record with `find_signatures` and overwriting its fields with `put_u16` and
 * `put_u32`. The functions share no state.
 */
#include "tests/unit/archive/archive_fixtures.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "app/helpers/utils/archive/zip_crc32.h"

namespace archive_test {

// GLib returns a newly allocated path, or null if the program is not found; the pointer frees it
// with `g_free`.
bool have_tool(const std::string& name) {
  std::unique_ptr<gchar, decltype(&g_free)> path(g_find_program_in_path(name.c_str()), &g_free);
  return path != nullptr;
}

// Waits for the program to end and answers true only if it started and exited with code 0. Its
// output is thrown away.
bool run(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  std::vector<gchar*> args;
  // The array borrows the strings of `argv` and has to end with a null pointer, which is how GLib
  // finds its end.
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  const gboolean ok = g_spawn_sync(
      dir.c_str(), args.data(), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
      nullptr, nullptr, nullptr, nullptr, &status, &error);
  if (error) g_error_free(error);
  // The status means something only after a successful start, so `ok` is tested first.
  return ok && g_spawn_check_wait_status(status, nullptr);
}

// For commands that need pipes, wildcards or redirection; the result is the exit code of the
// shell.
bool run_shell(const std::string& command, const std::filesystem::path& dir) {
  return run({"/bin/sh", "-c", command}, dir);
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Stream buffer iterators take every byte, while formatted reading would skip whitespace.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  write_file(path, to_bytes(text));
}

Bytes to_bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string to_string(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Throws if the code page is unknown or lacks a character. The length comes from `written`, so
// zero bytes in the result would not cut it short.
std::string encode_with_iconv(const std::string& utf8, const char* code_page) {
  gsize written = 0;
  std::unique_ptr<gchar, decltype(&g_free)> out(g_convert(utf8.data(), static_cast<gssize>(utf8.size()),
                                                          code_page, "UTF-8", nullptr, &written, nullptr),
                                                &g_free);
  if (!out) throw std::runtime_error(std::string("iconv cannot encode to ") + code_page);
  return std::string(out.get(), written);
}

// Overwrites two bytes in place, low byte first: 0x1234 becomes 34 12. The caller makes sure that
// both positions exist.
void put_u16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  put_u16(b, at, static_cast<std::uint16_t>(v));
  put_u16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// Returns every position of "PK" followed by the two given bytes, in rising order: 3, 4 finds
// local headers, 1, 2 directory entries. Matches inside file data count too. Adding 4 to `p`
// avoids the wrap that `size() - 4` would have in a short buffer.
std::vector<std::size_t> find_signatures(const Bytes& b, std::uint8_t third, std::uint8_t fourth) {
  std::vector<std::size_t> at;
  for (std::size_t p = 0; p + 4 <= b.size(); ++p) {
    if (b[p] == 'P' && b[p + 1] == 'K' && b[p + 2] == third && b[p + 3] == fourth) at.push_back(p);
  }
  return at;
}

namespace {

void append_u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append_u32(Bytes& b, std::uint32_t v) {
  append_u16(b, static_cast<std::uint16_t>(v));
  append_u16(b, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

// Writes the local headers with their data, then the directory, then the end record. One entry
// named "a" with 3 bytes of data takes 30 + 1 + 3 = 34 bytes, so the directory starts at 34, is 46
// + 1 = 47 bytes long, and the 22-byte end record brings the total to 103.
Bytes assemble_zip(const std::vector<RawEntry>& entries) {
  Bytes out;
  std::vector<std::uint32_t> offsets;
  for (const RawEntry& e : entries) {
    // Noted before the header is written, because the directory entry has to point at the header's
    // first byte.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    append_u32(out, 0x04034b50);
    append_u16(out, 20);
    append_u16(out, e.flags);
    append_u16(out, e.method);
    append_u16(out, e.mod_time);
    append_u16(out, e.mod_date);
    append_u32(out, e.crc32);
    append_u32(out, e.compressed_size);
    append_u32(out, e.uncompressed_size);
    append_u16(out, static_cast<std::uint16_t>(e.name.size()));
    append_u16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  const auto directory = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    append_u32(out, 0x02014b50);
    append_u16(out, 20);
    append_u16(out, 20);
    append_u16(out, e.flags);
    append_u16(out, e.method);
    append_u16(out, e.mod_time);
    append_u16(out, e.mod_date);
    append_u32(out, e.crc32);
    append_u32(out, e.compressed_size);
    append_u32(out, e.uncompressed_size);
    append_u16(out, static_cast<std::uint16_t>(e.name.size()));
    append_u16(out, 0);
    append_u16(out, 0);
    append_u16(out, 0);
    append_u16(out, 0);
    append_u32(out, 0);
    append_u32(out, offsets[i]);
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  // Measured before the end record is appended, which is not part of the directory.
  const auto directory_size = static_cast<std::uint32_t>(out.size() - directory);
  append_u32(out, 0x06054b50);
  append_u16(out, 0);
  append_u16(out, 0);
  // The format wants the count twice, for this disk and for the whole archive; with a single disk
  // they are equal.
  append_u16(out, static_cast<std::uint16_t>(entries.size()));
  append_u16(out, static_cast<std::uint16_t>(entries.size()));
  append_u32(out, directory_size);
  append_u32(out, directory);
  append_u16(out, 0);
  return out;
}

// The traditional ZIP encryption. The result is 12 bytes longer than `plain`, and an entry's
// compressed size has to include them. The last header byte is `check_byte`, which readers compare
// after decryption to detect a wrong password. The other header bytes are fixed, so equal input
// gives equal output.
Bytes zip_crypto_encrypt(const Bytes& plain, const std::string& password, std::uint8_t check_byte) {
  std::uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
  auto update = [&](std::uint8_t b) {
    keys[0] = app::zip_crc32_step(keys[0], b);
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
    keys[2] = app::zip_crc32_step(keys[2], static_cast<std::uint8_t>(keys[1] >> 24));
  };
  for (const char c : password) update(static_cast<std::uint8_t>(c));
  Bytes header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, check_byte};
  header.insert(header.end(), plain.begin(), plain.end());
  Bytes out;
  for (const std::uint8_t p : header) {
    // Kept in 32 bits: the product of two 16-bit values fits there unsigned, while narrower types
    // would be promoted to signed int and could overflow.
    const std::uint32_t t = (keys[2] & 0xFFFF) | 2;
    out.push_back(static_cast<std::uint8_t>(p ^ ((t * (t ^ 1)) >> 8)));
    // The keys advance with the plain byte, after it was encrypted; a reader does the same with
    // each byte it has recovered, which keeps both sides in step.
    update(p);
  }
  return out;
}

}  // namespace archive_test
