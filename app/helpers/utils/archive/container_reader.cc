#include "app/helpers/utils/archive/container_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <string_view>

#include "app/helpers/utils/archive/archive_text.h"
#include "app/helpers/utils/archive/byte_buffer.h"

namespace app {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// libarchive converts entry names to the thread's locale and gives up on
// names that the locale cannot hold (every non-ASCII name under "C"). Reading
// under a UTF-8 character type keeps them, whatever the process's locale.
class Utf8LocaleScope {
 public:
  Utf8LocaleScope() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8LocaleScope() {
    if (previous_) uselocale(previous_);
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

std::string error_text(archive* a) {
  const char* s = archive_error_string(a);
  return s ? s : "archive read failed";
}

}  // namespace

void ContainerReader::Free::operator()(archive* a) const {
  archive_read_free(a);
}

ContainerReader::ContainerReader(ByteView bytes, ContainerFormat format, const std::string* passphrase)
    : archive_(archive_read_new()), input_size_(bytes.size()) {
  Utf8LocaleScope locale;
  archive* a = archive_.get();
  if (!a) throw ContainerReadError("out of memory");
  if (format == ContainerFormat::zip) {
    // The seekable reader trusts the central directory, as other readers do,
    // and copes with data descriptors and ZIP64.
    archive_read_support_format_zip_seekable(a);
  } else {
    archive_read_support_format_tar(a);
  }
  if (passphrase && archive_read_add_passphrase(a, passphrase->c_str()) != ARCHIVE_OK) {
    throw ContainerReadError(error_text(a));
  }
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    throw ContainerReadError(error_text(a));
  }
}

ContainerReader::~ContainerReader() = default;

std::optional<ContainerHeader> ContainerReader::next() {
  Utf8LocaleScope locale;
  archive_entry* entry = nullptr;
  const int r = archive_read_next_header(archive_.get(), &entry);
  if (r == ARCHIVE_EOF) return std::nullopt;
  // A warning (an unconvertible name, say) still gives a usable header.
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw ContainerReadError(error_text(archive_.get()));
  ContainerHeader h;
  const char* utf8 = archive_entry_pathname_utf8(entry);
  const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
  h.name = archive_text::make_valid_utf8(raw ? std::string_view(raw) : std::string_view());
  h.regular_file = archive_entry_filetype(entry) == AE_IFREG;
  const char* link = archive_entry_symlink(entry);
  h.symlink = link && *link;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0) {
    h.size = static_cast<std::uint64_t>(archive_entry_size(entry));
  }
  return h;
}

DecodeResult ContainerReader::read_data(std::uint64_t cap, std::uint64_t expected_size) {
  Utf8LocaleScope locale;
  Bytes out;
  // A declared size sizes the buffer only as far as the input could expand.
  reserve_bytes(out, decoded_size_hint(input_size_, std::min(cap, expected_size), 1032) - 1);
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    const la_ssize_t n = archive_read_data(archive_.get(), chunk.data(), chunk.size());
    if (n < 0) return {DecodeStatus::error, {}};
    if (n == 0) {
      if (out.capacity() - out.size() > std::max<std::size_t>(kReadChunk, out.size() / 4))
        out.shrink_to_fit();
      return {DecodeStatus::ok, std::move(out)};
    }
    if (static_cast<std::uint64_t>(n) > cap - out.size()) return {DecodeStatus::over_cap, {}};
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
}

}  // namespace app
