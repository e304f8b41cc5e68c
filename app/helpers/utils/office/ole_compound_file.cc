/*
 * Finds a named stream in an OLE2 file and returns a copy of its bytes. The header gives the
 * sector size and the start of the directory; the directory entry with the wanted name gives the
 * start and size of the stream, and both are read by following sector links. read_fat has to
 * succeed before chain is used, because chain takes its links from the table filled there.
 */
#include "app/helpers/utils/office/ole_compound_file.h"

#include <algorithm>
#include <string>

#include "app/helpers/utils/office/byte_reader.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app::office {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirEntrySize = 128;
// The list starts at byte 76, and 109 slots of 4 bytes end exactly at 512, the header size.
constexpr std::size_t kHeaderFatSlots = 109;

class Container {
 public:
  Container(std::span<const std::uint8_t> file, std::size_t sector_size)
      : file_(file), sector_size_(sector_size) {}

  bool sector_fits(std::uint64_t sector) const {
    // The header fills the place of one sector, so with 512-byte sectors sector 2 starts at byte
    // 1536. The 64-bit type keeps large sector numbers from wrapping.
    const std::uint64_t offset = (sector + 1) * sector_size_;
    return offset + sector_size_ <= file_.size();
  }

  // Does no bounds check of its own; sector_fits must have accepted the sector.
  void append_sector(std::uint32_t sector, std::vector<std::uint8_t>& out) const {
    const auto* p = file_.data() + (std::size_t{sector} + 1) * sector_size_;
    out.insert(out.end(), p, p + sector_size_);
  }

  bool read_fat() {
    const std::uint32_t count = le_u32(file_, 44);
    const std::size_t listed = std::min<std::size_t>(count, kHeaderFatSlots);
    for (std::size_t i = 0; i < listed; ++i) {
      const std::uint32_t sector = le_u32(file_, 76 + 4 * i);
      if (sector == kFreeSector || !sector_fits(sector)) break;
      const auto* p = file_.data() + (std::size_t{sector} + 1) * sector_size_;
      for (std::size_t k = 0; k < sector_size_; k += 4) fat_.push_back(le_u32(std::span(p + k, 4), 0));
    }
    // A list cut short by a free slot or a sector outside the file still counts as read if it gave
    // at least one entry.
    return !fat_.empty();
  }

  // A chain of sectors. A chain of distinct sectors never holds more sectors
  // than the file does, so a longer one is a loop and ends there: looping
  // chains would otherwise repeat one sector up to the table's length.
  std::vector<std::uint8_t> chain(std::uint32_t start, std::optional<std::uint32_t> size) const {
    std::vector<std::uint8_t> out;
    // read_fat found a sector that fits behind the header, so the file holds at least two sectors
    // and the subtraction cannot wrap.
    const std::size_t sectors_in_file = file_.size() / sector_size_ - 1;
    const std::size_t max_steps = std::min(fat_.size() + 1, sectors_in_file);
    std::uint32_t sector = start;
    for (std::size_t steps = 0; steps < max_steps; ++steps) {
      if (sector == kEndOfChain || sector == kFreeSector || sector >= fat_.size() || !sector_fits(sector))
        break;
      if (size && out.size() >= *size) break;
      append_sector(sector, out);
      sector = fat_[sector];
    }
    // Whole sectors were copied: a size of 1000 with 512-byte sectors gives 1024 bytes, cut back
    // here. A chain that ends early yields fewer bytes than the size says.
    if (size && *size < out.size()) out.resize(*size);
    return out;
  }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t sector_size_;
  std::vector<std::uint32_t> fat_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ole_stream(std::span<const std::uint8_t> file,
                                                    std::string_view name) {
  if (file.size() < kHeaderSize) return std::nullopt;
  const std::uint16_t shift = le_u16(file, 30);
  // Allows sector sizes from 512 to 4096 bytes, which are also multiples of the 4-byte steps in
  // read_fat.
  if (shift < 9 || shift > 12) return std::nullopt;
  Container container(file, std::size_t{1} << shift);
  if (!container.read_fat()) return std::nullopt;

  const std::string wanted = office_text::to_lower(name);
  // Lower-casing keeps the length of any name that can equal an ASCII one,
  // so other lengths are skipped without decoding.
  const bool ascii = std::all_of(wanted.begin(), wanted.end(), [](char c) { return (c & 0x80) == 0; });
  const std::vector<std::uint8_t> dir = container.chain(le_u32(file, 48), std::nullopt);
  for (std::size_t entry = 0; entry + kDirEntrySize <= dir.size(); entry += kDirEntrySize) {
    const std::uint16_t name_bytes = le_u16(dir, entry + 64);
    if (name_bytes < 4) continue;
    // The stored length is in bytes and includes the closing zero unit: "Book" is stored as 10,
    // which gives 4 units.
    const std::size_t units = name_bytes / 2 - 1;
    if (entry + units * 2 > dir.size() || (ascii && units != wanted.size())) continue;
    std::u16string entry_name(units, u'\0');
    for (std::size_t k = 0; k < units; ++k) entry_name[k] = static_cast<char16_t>(le_u16(dir, entry + 2 * k));
    if (office_text::to_lower(office_text::utf16_to_utf8(entry_name)) != wanted) continue;
    const std::uint32_t size = le_u32(dir, entry + 120);
    if (size == 0) return std::nullopt;
    return container.chain(le_u32(dir, entry + 116), size);
  }
  return std::nullopt;
}

}  // namespace app::office
