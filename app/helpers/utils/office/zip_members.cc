/*
 * Walks a ZIP archive once with libarchive, inflates the wanted members into a map and serves
 * their text from there. ZipMembers::read does all the archive work and charges every inflated
 * byte to the caller's budget; the result owns its contents and no longer needs the input bytes. A
 * member's failure is stored beside it and surfaces only when its text is asked for, so one bad
 * member does not spoil the others.
 */
#include "app/helpers/utils/office/zip_members.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include "app/helpers/utils/office/office_sheet.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app::office {
namespace {

// Frees the reader on every return path of ZipMembers::read, early ones included.
struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Caps what a declared size can reserve up front at 64 MiB; larger members grow as their data
// arrives.
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;

std::string entry_name(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
  if (const char* raw = archive_entry_pathname(entry)) {
    const std::string_view v(raw);
    return office_text::decode_utf8_lossy(
        std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
  }
  return {};
}

// Inflates the current entry into `out`; returns the failure text or empty.
std::string inflate_entry(archive* a, archive_entry* entry, InflateBudget& budget, std::string& out) {
  // A member that declares more than the budget has left is refused before anything is inflated,
  // and costs no budget.
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
      static_cast<std::uint64_t>(archive_entry_size(entry)) > budget.left()) {
    return "document inflates past its size limit";
  }
  // One allocation for the declared size saves regrowing large parts; a
  // false declaration costs no more than untouched address space.
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
    out.reserve(std::min<std::size_t>(
        {static_cast<std::size_t>(archive_entry_size(entry)), budget.left(), kMaxReserve}));
  char buf[64 * 1024];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) {
      // Gives memory back when the declared size was far above the real one: with 1000 bytes read,
      // a capacity above 6096 is trimmed.
      if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
      return {};
    }
    // Every negative result ends the member, warnings included.
    if (n < 0) {
      const char* why = archive_error_string(a);
      return why ? why : "member cannot be inflated";
    }
    // The declared size may be missing or wrong, so the bytes really produced are what counts.
    // Bytes taken before a failure stay spent.
    if (!budget.take(static_cast<std::size_t>(n))) return "document inflates past its size limit";
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string normalize_member_name(std::string_view name) {
  std::string s(name);
  // Replacing single bytes is fine in UTF-8, where a backslash byte never occurs inside a longer
  // sequence.
  std::replace(s.begin(), s.end(), '\\', '/');
  return office_text::to_lower(s);
}

std::optional<ZipMembers> ZipMembers::read(std::span<const std::uint8_t> bytes,
                                           const std::vector<std::string>& wanted, InflateBudget& budget) {
  ArchivePtr a(archive_read_new());
  if (!a) return std::nullopt;
  // The seekable reader works from the central directory, as OOXML packages
  // are meant to be read; nothing but ZIP is accepted.
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return std::nullopt;

  ZipMembers result;
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    // Warnings still leave a usable entry; anything worse gives up the whole archive, including
    // members already read.
    if (r < ARCHIVE_WARN) return std::nullopt;
    if (archive_entry_filetype(entry) == AE_IFDIR) continue;
    std::string name = normalize_member_name(entry_name(entry));
    // Skipping repeated names before inflating keeps the first member and spends no budget on
    // later ones. This holds even if the first one failed.
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() || result.members_.contains(name))
      continue;
    Member m;
    m.error = inflate_entry(a.get(), entry, budget, m.content);
    // Drops the partial data, so a failed member never holds content.
    if (!m.error.empty()) m.content.clear();
    result.members_.emplace(std::move(name), std::move(m));
  }
  return result;
}

const std::string* ZipMembers::text(std::string_view lookup_name) {
  const auto it = members_.find(lookup_name);
  if (it == members_.end()) return nullptr;
  Member& m = it->second;
  if (!m.error.empty()) throw OfficePreviewException(std::string(lookup_name) + ": " + m.error);
  // Decoding waits for the first request and happens once. Later calls return the same pointer,
  // which stays valid while this object keeps the member.
  if (!m.decoded) {
    m.content = office_text::decode_utf8_lossy(std::move(m.content));
    m.decoded = true;
  }
  return &m.content;
}

const std::string* ZipMembers::text_or_nothing(std::string_view lookup_name) {
  const auto it = members_.find(lookup_name);
  // The error is checked first so that text() does not throw for a failed member.
  if (it == members_.end() || !it->second.error.empty()) return nullptr;
  return text(lookup_name);
}

}  // namespace app::office
