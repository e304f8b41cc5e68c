/*
 * Recognises an archive by its content, name or content type and turns it into a list of file
 * entries. decode_input picks the route: TAR and unencrypted ZIP are only listed, and an entry
 * reopens the archive on its first read; compressed streams are unpacked at once, then listed as
 * TAR or given as a single file; encrypted ZIP is decoded in full during the call. Paths found
 * inside containers pass through sanitize_archive_entry_path, and decoding failures leave as
 * DocumentArchiveException carrying a message key.
 */
#include "app/helpers/utils/archive/document_archive.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "app/helpers/utils/archive/archive_text.h"
#include "app/helpers/utils/archive/codecs.h"
#include "app/helpers/utils/archive/container_reader.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/utils/archive/zip_crypto.h"

namespace app {
namespace {

using archive_text::ends_with;
using Content = DocumentArchiveEntry::Content;

[[noreturn]] void fail(std::string_view key) {
  throw DocumentArchiveException(std::string(key));
}

// The archive's bytes, copied into shared ownership only when entries that
// decode lazily need them after the call.
class ArchiveInput {
 public:
  // The pointer must not be null. Reading *owned and then moving from it works because view_ is
  // declared before owned_ and is therefore initialised first.
  explicit ArchiveInput(std::shared_ptr<const Bytes> owned) : view_(*owned), owned_(std::move(owned)) {}
  explicit ArchiveInput(ByteView view) : view_(view) {}

  ByteView view() const { return view_; }
  // Makes the copy on the first call and returns the same pointer afterwards. view_ keeps pointing
  // at the caller's bytes, so views taken earlier stay valid.
  const std::shared_ptr<const Bytes>& shared() {
    if (!owned_) owned_ = std::make_shared<const Bytes>(view_.begin(), view_.end());
    return owned_;
  }

 private:
  ByteView view_;
  std::shared_ptr<const Bytes> owned_;
};

bool starts_with_bytes(ByteView b, std::initializer_list<std::uint8_t> magic) {
  return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}

bool looks_like_tar(ByteView b) {
  // The TAR header carries its magic at offset 257, so 257 + 5 = 262 bytes must be there before
  // the comparison.
  return b.size() >= 262 && std::memcmp(b.data() + 257, "ustar", 5) == 0;
}

std::optional<DocumentArchiveKind> kind_from_magic(ByteView b) {
  // Two bytes decide, so an archive that begins with another ZIP record than a local file header,
  // such as an empty one, is recognised too.
  if (b.size() >= 4 && b[0] == 0x50 && b[1] == 0x4B) return DocumentArchiveKind::zip;
  // Only the content can identify this kind; the name and content type lookups never return it.
  // Recognising it lets decode_input report an unsupported format instead of a general failure.
  if (starts_with_bytes(b, {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C})) return DocumentArchiveKind::seven_z;
  if (starts_with_bytes(b, {0x1F, 0x8B})) return DocumentArchiveKind::gzip;
  if (starts_with_bytes(b, {0x42, 0x5A, 0x68})) return DocumentArchiveKind::bzip2;
  if (starts_with_bytes(b, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00})) return DocumentArchiveKind::xz;
  if (looks_like_tar(b)) return DocumentArchiveKind::tar;
  return std::nullopt;
}

std::optional<DocumentArchiveKind> kind_from_name(std::string_view name) {
  const std::string ext = document_archive_extension(name);
  if (ext == "zip") return DocumentArchiveKind::zip;
  if (ext == "tar") return DocumentArchiveKind::tar;
  // A compressed TAR is classed by its outer compression; from_compressed looks for the TAR inside
  // after unpacking.
  if (ext == "tgz" || ext == "tar.gz" || ext == "gz") return DocumentArchiveKind::gzip;
  if (ext == "tbz" || ext == "tbz2" || ext == "tar.bz2" || ext == "bz2") return DocumentArchiveKind::bzip2;
  if (ext == "txz" || ext == "tar.xz" || ext == "xz") return DocumentArchiveKind::xz;
  return std::nullopt;
}

std::optional<DocumentArchiveKind> kind_from_content_type(std::string_view content_type) {
  const std::string ct = archive_text::to_lower(content_type);
  // The order matters: "gzip" and "bzip" both contain "zip", so testing for "zip" first would turn
  // application/gzip into a ZIP archive.
  if (ct.find("gzip") != std::string::npos) return DocumentArchiveKind::gzip;
  if (ct.find("bzip") != std::string::npos) return DocumentArchiveKind::bzip2;
  if (ct.find("zip") != std::string::npos) return DocumentArchiveKind::zip;
  if (ct.find("xz") != std::string::npos) return DocumentArchiveKind::xz;
  if (ct.find("tar") != std::string::npos) return DocumentArchiveKind::tar;
  return std::nullopt;
}

bool name_looks_like_tar_archive(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kTarExtensions = {"tar", "tgz",    "tbz",     "tbz2",
                                                                     "txz", "tar.gz", "tar.bz2", "tar.xz"};
  const std::string ext = document_archive_extension(name);
  return std::find(kTarExtensions.begin(), kTarExtensions.end(), ext) != kTarExtensions.end();
}

// The single file of a compressed stream is named after the document, less
// its compression suffix.
std::string strip_compression_name(std::string_view document_name) {
  // Longer suffixes stand before the shorter ones they end with, because the loop stops at the
  // first match: with ".gz" first, "a.tar.gz" would become "a.tar" and not "a".
  static constexpr std::array<std::string_view, 10> kSuffixes = {
      ".tar.gz", ".tar.bz2", ".tar.xz", ".tgz", ".tbz2", ".tbz", ".txz", ".gz", ".bz2", ".xz"};
  std::string name = archive_text::trim(document_name);
  const auto slash = name.find_last_of("/\\");
  // Both separators count, so "docs\report.txt.GZ" loses its directory here and its suffix below,
  // which leaves "report.txt".
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (const std::string_view suffix : kSuffixes) {
    if (name.size() >= suffix.size() &&
        g_ascii_strncasecmp(name.c_str() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0) {
      name = archive_text::trim(std::string_view(name).substr(0, name.size() - suffix.size()));
      break;
    }
  }
  // "..gz" must not become a path that climbs out of wherever it is saved.
  if (name.empty() || name == "." || name == "..") return "file";
  return name;
}

// Orders entries by lowercased UTF-16 path. Each key is computed once and carries its entry's
// index, so the entries themselves move only once, after the sort. Being stable, the sort keeps
// archive order for paths that differ only in case or not at all.
void sort_entries(std::vector<DocumentArchiveEntry>& entries) {
  std::vector<std::pair<std::u16string, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    keys.emplace_back(archive_text::lower_utf16(entries[i].path()), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DocumentArchiveEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& k : keys) sorted.push_back(std::move(entries[k.second]));
  entries = std::move(sorted);
}

std::vector<DocumentArchiveEntry> sorted_or_empty(std::vector<DocumentArchiveEntry> entries) {
  // The list can be empty even for a well-formed archive, since directories, links and rejected
  // paths are left out.
  if (entries.empty()) fail(archive_keys::kEmpty);
  sort_entries(entries);
  return entries;
}

// Opens the archive afresh and walks to the entry, so no reader has to stay alive between reads;
// the cost is a walk from the start for each entry decoded. `index` counts all headers, including
// those the listing skipped.
Content decode_container_entry(const std::shared_ptr<const Bytes>& bytes, ContainerFormat format,
                               std::size_t index, std::optional<std::uint64_t> declared) {
  try {
    ContainerReader reader(*bytes, format);
    // A reader stands before the first header, so index 2 takes three next() calls.
    for (std::size_t i = 0; i <= index; ++i) {
      if (!reader.next()) fail(archive_keys::kFailed);
    }
    // A declared size doubles as the cap: an entry that yields more than it declared ends as
    // over_cap and fails. Without one, the general limit applies.
    DecodeResult r = reader.read_data(
        declared ? std::min(*declared, kArchiveDecodeLimit) : kArchiveDecodeLimit, declared.value_or(0));
    if (r.status != DecodeStatus::ok) fail(archive_keys::kFailed);
    return std::make_shared<const Bytes>(std::move(r.bytes));
  } catch (const DocumentArchiveException&) {
    throw;
  } catch (...) {
    fail(archive_keys::kFailed);
  }
}

// Files of a ZIP or TAR archive, decoded when first read.
std::vector<DocumentArchiveEntry> list_container(const std::shared_ptr<const Bytes>& bytes,
                                                 ContainerFormat format) {
  ContainerReader reader(*bytes, format);
  std::vector<DocumentArchiveEntry> entries;
  // The index advances on skipped headers too. Counting only the listed files would make
  // decode_container_entry stop at the wrong entry.
  for (std::size_t index = 0;; ++index) {
    const auto header = reader.next();
    if (!header) break;
    if (!header->regular_file || header->symlink) continue;
    auto path = sanitize_archive_entry_path(header->name);
    if (!path) continue;
    const auto declared = header->size;
    // The captured shared pointer keeps the archive bytes alive until the entry has been decoded.
    // An undeclared size is reported as 0, so that value does not prove the entry empty.
    entries.emplace_back(std::move(*path), declared.value_or(0), [bytes, format, index, declared] {
      return decode_container_entry(bytes, format, index, declared);
    });
  }
  return sorted_or_empty(std::move(entries));
}

std::vector<DocumentArchiveEntry> from_compressed(ByteView bytes, StreamFilter filter,
                                                  std::string_view name) {
  DecodeResult r = decompress_stream(bytes, filter, kArchiveDecodeLimit);
  if (r.status != DecodeStatus::ok) fail(archive_keys::kFailed);
  auto decompressed = std::make_shared<const Bytes>(std::move(r.bytes));
  // Either sign is enough: the name covers TAR data without the magic, and the magic covers a TAR
  // whose name shows only the compression, such as "backup.gz".
  if (name_looks_like_tar_archive(name) || looks_like_tar(*decompressed)) {
    return list_container(decompressed, ContainerFormat::tar);
  }
  std::vector<DocumentArchiveEntry> entries;
  entries.emplace_back(strip_compression_name(name), decompressed->size(), decompressed);
  return entries;
}

std::vector<DocumentArchiveEntry> from_crypto_entries(std::vector<ZipCryptoEntry> opened) {
  std::vector<DocumentArchiveEntry> entries;
  for (auto& e : opened) {
    auto path = sanitize_archive_entry_path(e.name);
    if (!path) continue;
    const std::uint64_t size = e.bytes.size();
    entries.emplace_back(std::move(*path), size, std::make_shared<const Bytes>(std::move(e.bytes)));
  }
  return sorted_or_empty(std::move(entries));
}

// Passwords for libarchive's own decryption, as the bytes it is handed: the
// typed text and its trimmed form in UTF-8, then every byte form of both.
std::vector<std::string> zip_password_strings(const std::string& password) {
  std::vector<std::string> out;
  auto add = [&](std::string s) {
    // libarchive takes a C string; a password with a NUL byte cannot be given.
    if (!s.empty() && s.find('\0') == std::string::npos &&
        std::find(out.begin(), out.end(), s) == out.end()) {
      out.push_back(std::move(s));
    }
  };
  const std::string trimmed = archive_text::trim(password);
  add(password);
  if (trimmed != password) add(trimmed);
  for (const Bytes& form : zip_crypto_password_keys(password)) add(std::string(form.begin(), form.end()));
  if (trimmed != password) {
    for (const Bytes& form : zip_crypto_password_keys(trimmed)) add(std::string(form.begin(), form.end()));
  }
  return out;
}

// Every file decoded at once with one password; none when any of them fails.
std::optional<std::vector<DocumentArchiveEntry>> list_unlocked(ByteView bytes, const std::string& password) {
  try {
    ContainerReader reader(bytes, ContainerFormat::zip, &password);
    DecodeBudget budget;
    std::vector<DocumentArchiveEntry> entries;
    while (const auto header = reader.next()) {
      if (!header->regular_file || header->symlink) continue;
      auto path = sanitize_archive_entry_path(header->name);
      if (!path) continue;
      // Tells the two meanings of over_cap apart. With 100 bytes remaining, an entry that declares
      // 40 and yields 41 contradicts its header, so this password is given up; one that declares
      // 200 and yields 101 has exhausted the budget, which throws and ends the whole attempt.
      const bool declared_within_budget = header->size && *header->size <= budget.remaining();
      DecodeResult r = reader.read_data(declared_within_budget ? *header->size : budget.remaining(),
                                        header->size.value_or(0));
      if (r.status == DecodeStatus::over_cap && !declared_within_budget) throw ArchiveLimitExceeded();
      if (r.status != DecodeStatus::ok) return std::nullopt;
      // The budget is shared by the entries of this pass, so many moderate files count together;
      // the next candidate starts with a fresh one.
      budget.take_output(r.bytes.size());
      const std::uint64_t size = r.bytes.size();
      entries.emplace_back(std::move(*path), size, std::make_shared<const Bytes>(std::move(r.bytes)));
    }
    // Without a single decoded file nothing has confirmed the password.
    if (entries.empty()) return std::nullopt;
    sort_entries(entries);
    return entries;
  } catch (const ContainerReadError&) {
    return std::nullopt;
  }
}

std::vector<DocumentArchiveEntry> decode_zip(ArchiveInput& input,
                                             const std::optional<std::string>& password) {
  const ByteView bytes = input.view();
  // Only this route calls shared(), because its entries decode after the call. The encrypted
  // routes below finish with the bytes within the call and need no copy.
  if (!zip_archive_requires_password(bytes)) return list_container(input.shared(), ContainerFormat::zip);
  if (!password || password->empty()) fail(archive_keys::kPasswordRequired);
  auto opened = zip_archive_uses_aes(bytes) ? decode_win_zip_aes_archive(bytes, *password)
                                            : decode_zip_crypto_archive(bytes, *password);
  // An empty result from the dedicated decoders is not final: libarchive then tries the password
  // forms one by one, and the first that opens every listed file wins.
  if (opened) return from_crypto_entries(std::move(*opened));
  for (const std::string& candidate : zip_password_strings(*password)) {
    if (auto entries = list_unlocked(bytes, candidate)) return std::move(*entries);
  }
  fail(archive_keys::kPasswordWrong);
}

std::vector<DocumentArchiveEntry> decode_input(ArchiveInput& input, std::string_view content_type,
                                               std::string_view file_name,
                                               const std::optional<std::string>& password) {
  const ByteView bytes = input.view();
  if (bytes.empty()) fail(archive_keys::kEmpty);
  const auto kind = document_archive_kind(content_type, file_name, bytes);
  if (!kind) fail(archive_keys::kFailed);
  try {
    switch (*kind) {
      case DocumentArchiveKind::zip:
        return decode_zip(input, password);
      case DocumentArchiveKind::tar:
        return list_container(input.shared(), ContainerFormat::tar);
      case DocumentArchiveKind::gzip:
        return from_compressed(bytes, StreamFilter::gzip, file_name);
      case DocumentArchiveKind::bzip2:
        return from_compressed(bytes, StreamFilter::bzip2, file_name);
      case DocumentArchiveKind::xz:
        return from_compressed(bytes, StreamFilter::xz, file_name);
      case DocumentArchiveKind::seven_z:
        fail(archive_keys::kUnsupportedFormat);
    }
  } catch (const DocumentArchiveException&) {
    // Keeps the specific key, such as a missing password, from being replaced by the general
    // failure below.
    throw;
  } catch (...) {
    // Codec and reader errors, malformed structures, the decode limits.
  }
  fail(archive_keys::kFailed);
}

// The end record of a ZIP archive whose comment reaches exactly to the end.
std::optional<std::size_t> find_zip_eocd_exact(ByteView b) {
  // The end record is 22 bytes long without its comment, and the comment length is a 16-bit field,
  // so the record can start at most 22 + 65535 bytes before the end.
  if (b.size() < 22) return std::nullopt;
  const std::size_t last = b.size() - 22;
  const std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  // Searches backwards from `last` down to and including `first`. In a file of 100 bytes with a
  // 10-byte comment, the search starts at 78 and matches at 68, where 68 + 22 + 10 = 100.
  for (std::size_t p = last + 1; p-- > first;) {
    if (b[p] == 0x50 && b[p + 1] == 0x4B && b[p + 2] == 0x05 && b[p + 3] == 0x06 &&
        p + 22 + read_u16(b, p + 20) == b.size()) {
      return p;
    }
  }
  return std::nullopt;
}

// Answers from the central directory, or gives nothing when it cannot decide: no end record, a
// ZIP64 placeholder, a range outside the file, or no entry header at the given offset.
std::optional<bool> central_directory_encrypted(ByteView b) {
  const auto end = find_zip_eocd_exact(b);
  if (!end) return std::nullopt;
  const std::uint32_t size = read_u32(b, *end + 12);
  const std::uint32_t offset = read_u32(b, *end + 16);
  if (size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu || !fits(offset, size, b.size())) return std::nullopt;
  const std::uint64_t limit = std::uint64_t{offset} + size;
  bool any = false;
  // A header has 46 fixed bytes followed by name, extra field and comment, so one with an 8-byte
  // name and nothing else advances p by 54. The 64-bit position keeps these sums from wrapping.
  for (std::uint64_t p = offset;
       p + 46 <= limit && b[p] == 0x50 && b[p + 1] == 0x4B && b[p + 2] == 0x01 && b[p + 3] == 0x02;
       p += 46 + std::uint64_t{read_u16(b, p + 28)} + read_u16(b, p + 30) + read_u16(b, p + 32)) {
    // Bit 0 of the flags marks an encrypted entry; one is enough for the archive to need a
    // password.
    if (b[p + 8] & 1) return true;
    any = true;
  }
  if (any) return false;
  return std::nullopt;
}

bool local_headers_encrypted(ByteView b) {
  std::size_t p = 0;
  while (p + 30 <= b.size()) {
    if (b[p] == 0x50 && b[p + 1] == 0x4B && b[p + 2] == 0x03 && b[p + 3] == 0x04) {
      if (b[p + 6] & 1) return true;
      // Jumps over the fixed 30 bytes, the name and the extra field: a 5-byte name without extra
      // field advances p by 35. The entry's data is then searched byte by byte for the next
      // header, without relying on the sizes the header gives.
      p += 30 + std::size_t{read_u16(b, p + 26)} + read_u16(b, p + 28);
    } else {
      ++p;
    }
  }
  return false;
}

}  // namespace

DocumentArchiveEntry::DocumentArchiveEntry(std::string path, std::uint64_t size, Content content)
    : path_(std::move(path)), size_(size), state_(std::make_shared<State>()) {
  // Null content becomes an empty buffer, so that read_bytes finds either content or a decoder in
  // the state and never neither.
  state_->content = content ? std::move(content) : std::make_shared<const Bytes>();
}

DocumentArchiveEntry::DocumentArchiveEntry(std::string path, std::uint64_t size, Decoder decoder)
    : path_(std::move(path)), size_(size), state_(std::make_shared<State>()) {
  if (decoder) {
    state_->decoder = std::move(decoder);
  } else {
    state_->content = std::make_shared<const Bytes>();
  }
}

std::string DocumentArchiveEntry::name() const {
  const auto slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

DocumentArchiveEntry::Content DocumentArchiveEntry::read_bytes() const {
  // The lock is held while decoding, so concurrent readers wait and then receive the same buffer
  // instead of decoding it again.
  const std::lock_guard lock(state_->mutex);
  if (!state_->content) {
    // A decoder that throws stays for the next read; one that succeeds is
    // dropped with the archive bytes it holds.
    Content decoded = state_->decoder();
    state_->content = decoded ? std::move(decoded) : std::make_shared<const Bytes>();
    state_->decoder = nullptr;
  }
  return state_->content;
}

std::vector<DocumentArchiveEntry> decode_document_archive(std::shared_ptr<const Bytes> bytes,
                                                          std::string_view content_type,
                                                          std::string_view file_name,
                                                          const std::optional<std::string>& password) {
  // The null test has to come before ArchiveInput, which dereferences the pointer.
  if (!bytes || bytes->empty()) fail(archive_keys::kEmpty);
  ArchiveInput input(std::move(bytes));
  return decode_input(input, content_type, file_name, password);
}

std::vector<DocumentArchiveEntry> decode_document_archive(ByteView bytes, std::string_view content_type,
                                                          std::string_view file_name,
                                                          const std::optional<std::string>& password) {
  // The caller's bytes need to live only for this call, since entries that decode later hold a
  // copy made by shared().
  ArchiveInput input(bytes);
  return decode_input(input, content_type, file_name, password);
}

std::optional<DocumentArchiveKind> document_archive_kind(std::string_view content_type,
                                                         std::string_view file_name, ByteView bytes) {
  // Content outranks the name, and the name outranks the content type: ZIP data called "a.gz" is
  // opened as ZIP.
  if (auto kind = kind_from_magic(bytes)) return kind;
  if (auto kind = kind_from_name(file_name)) return kind;
  return kind_from_content_type(content_type);
}

std::string document_archive_extension(std::string_view file_name) {
  const std::string lower = archive_text::to_lower(archive_text::trim(file_name));
  // Double endings are tried first, so "Report.TAR.GZ" gives "tar.gz". The result is lowercase and
  // has no leading dot.
  for (const std::string_view ending : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
    if (ends_with(lower, ending)) return std::string(ending.substr(1));
  }
  const std::string ext = document_filename_extension(lower);
  return ext.empty() ? ext : ext.substr(1);
}

// Rebuilds the path as a relative one with single forward slashes: "/a//b\.\c.txt" becomes
// "a/b/c.txt". A ".." segment rejects the whole name instead of being resolved, so "a/../b" gives
// nothing, as does a name with no real segment.
std::optional<std::string> sanitize_archive_entry_path(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  text = archive_text::trim(text);
  std::size_t start = 0;
  while (text.compare(start, 2, "./") == 0) start += 2;
  // The segments are views into `text`, which must not change until the path has been joined.
  std::vector<std::string_view> segments;
  const std::string_view rest = std::string_view(text).substr(start);
  std::size_t from = 0;
  while (from <= rest.size()) {
    // Without a further slash the segment runs to the end; `from` then becomes size + 1, which
    // ends the loop.
    const std::size_t slash = std::min(rest.find('/', from), rest.size());
    const std::string_view segment = rest.substr(from, slash - from);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    from = slash + 1;
  }
  if (segments.empty()) return std::nullopt;
  std::string path;
  for (const auto& s : segments) {
    if (!path.empty()) path += '/';
    path += s;
  }
  return path;
}

bool zip_archive_requires_password(ByteView bytes) {
  if (bytes.size() < 30) return false;
  // The central directory has the first word; the scan of local headers runs only when it gives no
  // answer.
  if (const auto decided = central_directory_encrypted(bytes)) return *decided;
  return local_headers_encrypted(bytes);
}

}  // namespace app
