/*
 * Opens password-protected ZIP archives by turning the password into several byte forms and trying
 * them in turn against the whole archive. Control runs from the two public decoders through
 * decode_with_forms, which reads the central directory once, works out where each entry's data
 * must end and calls try_decode per form. For a file entry, that picks the AES routine or
 * unlock_file, which tests candidate sizes until one decrypts, decompresses and passes the checks.
 * A form counts only if all file entries open with it, so results from different forms are never
 * mixed. The decode budget is shared by the entries of one attempt and starts afresh with the next
 * form.
 */
#include "app/helpers/utils/archive/zip_crypto.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

#include "app/helpers/utils/archive/archive_text.h"
#include "app/helpers/utils/archive/win_zip_aes.h"
#include "app/helpers/utils/archive/zip_central_directory.h"
#include "app/helpers/utils/archive/zip_crc32.h"
#include "app/helpers/utils/archive/zip_entry_codec.h"

namespace app {
namespace {

using zip::CdFile;

constexpr std::size_t kEncryptionHeaderSize = 12;
// Gaps of 64 MiB or more are not guessed at, which bounds the work spent on an entry without a
// usable size.
constexpr std::uint64_t kMaxGuessedSize = std::uint64_t{64} << 20;
// CRC and two 32-bit sizes; the signed form puts a four-byte signature in front of them.
constexpr std::uint64_t kDescriptorSize = 12;
constexpr std::uint64_t kSignedDescriptorSize = 16;

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// A single-byte code page through ICU. Units up to `passthrough` stay as they
// are; a unit the code page cannot map (a lone surrogate, a character it
// lacks) becomes its low byte.
Bytes encode_code_page(const std::u16string& units, const char* code_page, char16_t passthrough) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(code_page, &status));
  if (U_SUCCESS(status)) {
    // ICU would otherwise write a substitution character for an unmappable unit. Stopping turns
    // that into an error, so the loop can fall back to the low byte.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  // Without a converter the loop still runs and gives the low byte of each unit, so a failure here
  // changes the form but not its length.
  if (U_FAILURE(status)) converter.reset();
  Bytes out;
  out.reserve(units.size());
  for (const char16_t unit : units) {
    std::uint8_t byte = static_cast<std::uint8_t>(unit & 0xFF);
    if (unit > passthrough && converter) {
      char encoded[4];
      UErrorCode s = U_ZERO_ERROR;
      ucnv_resetFromUnicode(converter.get());
      const int32_t n = ucnv_fromUChars(converter.get(), encoded, sizeof encoded, &unit, 1, &s);
      // Only a one-byte result is taken. With windows-1252 the euro sign U+20AC becomes 0x80,
      // where its low byte would have been 0xAC.
      if (U_SUCCESS(s) && n == 1) byte = static_cast<std::uint8_t>(encoded[0]);
    }
    out.push_back(byte);
  }
  return out;
}

// The Russian letters of a DOS (CP866) or Windows (CP1251) password: ASCII
// stays, А–я and Ё, ё take their code-page bytes, any other unit its low
// byte.
Bytes encode_cp866(const std::u16string& units) {
  Bytes out;
  out.reserve(units.size());
  for (const char16_t unit : units) {
    // CP866 splits the lowercase letters: U+0410 to U+043F fill 0x80 to 0xAF, and the rest resume
    // at 0xE0. So U+044F gives 0xE0 + 0x0F = 0xEF.
    if (unit >= 0x0410 && unit <= 0x043F) {
      out.push_back(static_cast<std::uint8_t>(0x80 + (unit - 0x0410)));
    } else if (unit >= 0x0440 && unit <= 0x044F) {
      out.push_back(static_cast<std::uint8_t>(0xE0 + (unit - 0x0440)));
    } else if (unit == 0x0401) {
      out.push_back(0xF0);
    } else if (unit == 0x0451) {
      out.push_back(0xF1);
    } else {
      out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
  }
  return out;
}

Bytes encode_cp1251(const std::u16string& units) {
  Bytes out;
  out.reserve(units.size());
  for (const char16_t unit : units) {
    // In CP1251 the 64 letters are contiguous, so one range is enough: U+044F gives 0xC0 + 0x3F =
    // 0xFF. Ё and ё lie outside it and need their own cases.
    if (unit >= 0x0410 && unit <= 0x044F) {
      out.push_back(static_cast<std::uint8_t>(0xC0 + (unit - 0x0410)));
    } else if (unit == 0x0401) {
      out.push_back(0xA8);
    } else if (unit == 0x0451) {
      out.push_back(0xB8);
    } else {
      out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
  }
  return out;
}

// The three keys of the traditional PKWARE cipher (APPNOTE 6.1).
class ZipCryptoEngine {
 public:
  explicit ZipCryptoEngine(ByteView password) {
    for (const std::uint8_t b : password) update(b);
  }

  // The keystream byte comes from the low 16 bits of the third key, and the keys then advance with
  // the plain byte, not the encrypted one. Bytes must therefore be passed once each and in order;
  // skipping or repeating one garbles what follows. The product of two 16-bit values fits in 32
  // unsigned bits.
  std::uint8_t decrypt(std::uint8_t c) {
    const std::uint32_t t = (keys_[2] & 0xFFFF) | 2;
    const auto plain = static_cast<std::uint8_t>(c ^ (((t * (t ^ 1)) >> 8) & 0xFF));
    update(plain);
    return plain;
  }

 private:
  // The order matters: the second key takes the low byte of the already updated first, and the
  // third takes the top byte of the already updated second. The multiplication relies on unsigned
  // wraparound modulo 2^32.
  void update(std::uint8_t b) {
    keys_[0] = zip_crc32_step(keys_[0], b);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = zip_crc32_step(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
  }

  // Fixed start values; the constructor mixes the password into them, so an engine serves one pass
  // over one entry.
  std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Sizes to try for an entry's data: the declared ones, or, when neither is
// usable (data descriptors with zero sizes), guesses from the gap up to the
// next entry.
std::vector<std::uint64_t> payload_sizes(ByteView data, const CdFile& file, const zip::LocalHeader& local,
                                         std::uint64_t end_bound) {
  std::vector<std::uint64_t> sizes;
  // Keeps only sizes that fit inside the archive, which the later subspan call depends on, and
  // drops repeats so no size is decoded twice.
  auto add = [&](std::uint64_t size) {
    if (fits(local.data_start, size, data.size()) &&
        std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
      sizes.push_back(size);
    }
  };
  // The directory's size is tried before the local header's. Zero and kMax32 do not count as
  // usable sizes.
  for (const std::uint64_t declared : {file.compressed_size, std::uint64_t{local.compressed_size}}) {
    if (declared > 0 && declared != zip::kMax32) add(declared);
  }
  if (!sizes.empty() || end_bound < local.data_start) return sizes;
  const std::uint64_t gap = end_bound - local.data_start;
  // A gap of at most 12 bytes leaves nothing after the encryption header; ruling it out also keeps
  // the subtraction of the descriptor size below from wrapping.
  if (gap <= kEncryptionHeaderSize || gap >= kMaxGuessedSize) return sizes;
  add(gap);
  // The gap may end in a descriptor of either form. Data starting at 100 with a bound of 200 gives
  // the sizes 100, 88 and 84, in that order.
  if (file.has_data_descriptor()) {
    add(gap - kDescriptorSize);
    if (gap > kSignedDescriptorSize) add(gap - kSignedDescriptorSize);
  }
  return sizes;
}

// The last byte of the decrypted header may equal the top byte of the CRC, of the time or of the
// date. Up to three of 256 values pass, so this only discards most wrong passwords cheaply; the
// CRC of the content decides later.
bool check_byte_matches(std::uint8_t check, const CdFile& file) {
  return check == (file.crc32 >> 24) || check == (file.mod_time >> 8) || check == (file.mod_date >> 8);
}

std::optional<Bytes> unlock_file(ByteView data, const CdFile& file, std::uint64_t end_bound,
                                 ByteView password, DecodeBudget& budget) {
  const auto local = zip::read_local_header(data, file.local_header_offset);
  if (!local) return std::nullopt;
  for (const std::uint64_t size : payload_sizes(data, file, *local, end_bound)) {
    const ByteView candidate = data.subspan(local->data_start, size);
    std::optional<Bytes> result;
    if (!file.encrypted()) {
      result = zip::inflate_or_store(candidate, file.method, file.uncompressed_size, budget);
    } else {
      if (candidate.size() < kEncryptionHeaderSize) continue;
      // A new engine per candidate size, since decrypting moves the keys on.
      ZipCryptoEngine engine(password);
      std::uint8_t check = 0;
      // All 12 header bytes must pass through the engine, although only the last is checked,
      // because they bring the keys to the state the data needs.
      for (std::size_t i = 0; i < kEncryptionHeaderSize; ++i) check = engine.decrypt(candidate[i]);
      if (!check_byte_matches(check, file)) continue;
      // The lambda goes on with the same engine, right after the header, and is called only during
      // this call, so holding the engine by reference is sound.
      result =
          zip::inflate_or_store(candidate.subspan(kEncryptionHeaderSize), file.method, file.uncompressed_size,
                                budget, [&engine](std::span<std::uint8_t> piece) {
                                  for (auto& b : piece) b = engine.decrypt(b);
                                });
    }
    if (!result) continue;
    // Compared on the decompressed bytes; a directory CRC of 0 skips the comparison. A mismatch
    // moves on to the next size.
    if (file.crc32 != 0 && zip_crc32(*result) != file.crc32) continue;
    return result;
  }
  return std::nullopt;
}

// For each header, the local header offset of the nearest later header that
// lies further on, or the directory offset: where its data must end.
std::vector<std::uint64_t> end_bounds(const std::vector<CdFile>& files) {
  std::vector<std::uint64_t> bounds(files.size());
  std::vector<std::size_t> later;  // indices with increasing offsets towards the top
  for (std::size_t i = files.size(); i-- > 0;) {
    while (!later.empty() && files[later.back()].local_header_offset <= files[i].local_header_offset) {
      later.pop_back();
    }
    bounds[i] = later.empty() ? files[i].central_directory_offset : files[later.back()].local_header_offset;
    later.push_back(i);
  }
  return bounds;
}

// One attempt with one byte form: every file entry opens, or none is given.
std::optional<std::vector<ZipCryptoEntry>> try_decode(ByteView data, const std::vector<CdFile>& files,
                                                      const std::vector<std::uint64_t>& bounds,
                                                      ByteView password, bool with_aes) {
  DecodeBudget budget;
  std::vector<ZipCryptoEntry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const CdFile& file = files[i];
    if (file.is_directory()) continue;
    std::optional<Bytes> content = with_aes && file.uses_aes()
                                       ? zip::unlock_aes_file(data, file, password, budget)
                                       : unlock_file(data, file, bounds[i], password, budget);
    if (!content) return std::nullopt;
    // Charged only for content that is kept, so output of rejected sizes does not reduce what
    // later entries may use.
    budget.take_output(content->size());
    entries.push_back({file.name, std::move(*content)});
  }
  // An archive holding only directories proves nothing about the password and counts as not
  // opened.
  if (entries.empty()) return std::nullopt;
  return entries;
}

std::optional<std::vector<ZipCryptoEntry>> decode_with_forms(ByteView data, std::string_view password,
                                                             bool with_aes) {
  const auto files = zip::read_central_headers(data);
  if (!files || files->empty()) return std::nullopt;
  const bool any_aes =
      std::any_of(files->begin(), files->end(), [](const CdFile& f) { return f.uses_aes(); });
  // Splits archives between the two public decoders: one AES entry is enough to make the
  // traditional one refuse.
  if (any_aes != with_aes) return std::nullopt;
  const auto bounds = end_bounds(*files);
  for (const Bytes& form : zip_crypto_password_keys(password)) {
    if (auto entries = try_decode(data, *files, bounds, form, with_aes)) return entries;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Bytes> zip_crypto_password_keys(std::string_view password) {
  const std::u16string units = archive_text::to_utf16(password);
  std::vector<Bytes> candidates;
  candidates.emplace_back(password.begin(), password.end());
  candidates.push_back(encode_cp866(units));
  candidates.push_back(encode_cp1251(units));
  candidates.push_back(encode_code_page(units, "windows-1252", 0xFF));
  Bytes low;
  for (const char16_t unit : units) low.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  candidates.push_back(std::move(low));

  std::vector<Bytes> forms;
  for (auto& c : candidates) {
    // An ASCII password gives five equal candidates and so a single form. An empty password gives
    // none, and then no archive is opened.
    if (!c.empty() && std::find(forms.begin(), forms.end(), c) == forms.end()) forms.push_back(std::move(c));
  }
  return forms;
}

bool zip_archive_uses_aes(ByteView archive) {
  const auto files = zip::read_central_headers(archive);
  return files && std::any_of(files->begin(), files->end(), [](const CdFile& f) { return f.uses_aes(); });
}

std::optional<std::vector<ZipCryptoEntry>> decode_zip_crypto_archive(ByteView archive,
                                                                     std::string_view password) {
  return decode_with_forms(archive, password, false);
}

std::optional<std::vector<ZipCryptoEntry>> decode_win_zip_aes_archive(ByteView archive,
                                                                      std::string_view password) {
  return decode_with_forms(archive, password, true);
}

}  // namespace app
