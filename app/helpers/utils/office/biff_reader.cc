/*
 * Walks a workbook stream record by record and turns its value cells into one text matrix per
 * worksheet. In biff_sheets a worksheet BOF opens a sheet, and later cell records go to the sheet
 * opened last. Cells refer to shared strings by index, so the string table has to come before them
 * in the stream. That table may span several records and is read through BiffCursor, while the
 * other records are handled as plain spans.
 */
#include "app/helpers/utils/office/biff_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/helpers/utils/office/byte_reader.h"
#include "app/helpers/utils/office/number_text.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app::office {
namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::size_t kMaxSharedStrings = 5000;
constexpr std::size_t kSheetOverhead = 64;

// Reads the string table across CONTINUE records. `pos_` never passes
// `end_`, the end of the current record's data (clamped to the stream).
class BiffCursor {
 public:
  BiffCursor(std::span<const std::uint8_t> bytes, std::size_t record_start) : bytes_(bytes) {
    enter(record_start);
  }

  std::size_t remaining() const { return end_ - pos_; }
  std::size_t end() const { return end_; }
  std::uint16_t record_size() const { return record_size_; }

  // These three reads neither check bounds nor cross into the next record; callers compare
  // remaining() with the width first.
  std::uint8_t u8() { return bytes_[pos_++]; }
  std::uint16_t u16() {
    const auto v = le_u16(bytes_, pos_);
    pos_ += 2;
    return v;
  }
  std::uint32_t u32() {
    const auto v = le_u32(bytes_, pos_);
    pos_ += 4;
    return v;
  }

  // Moves into the CONTINUE record right after the current one.
  bool next_continue() {
    // The next header needs four bytes, because enter() reads it without a check.
    if (end_ + 4 > bytes_.size() || le_u16(bytes_, end_) != kContinue) return false;
    enter(end_);
    return true;
  }

  // Skips bytes that may run on into CONTINUE records (formatting runs and
  // extended data of a string often do).
  void skip(std::uint64_t n) {
    // With 10 bytes to skip and 4 left, this takes 4 here and 6 from the next record. An oversized
    // count ends at the last CONTINUE record.
    for (;;) {
      const std::uint64_t here = std::min<std::uint64_t>(n, remaining());
      pos_ += static_cast<std::size_t>(here);
      n -= here;
      if (n == 0 || !next_continue()) return;
    }
  }

 private:
  void enter(std::size_t record_start) {
    record_size_ = le_u16(bytes_, record_start + 2);
    pos_ = record_start + 4;
    end_ = std::min(pos_ + record_size_, bytes_.size());
  }

  std::span<const std::uint8_t> bytes_;
  std::uint16_t record_size_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

std::string latin1_text(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) office_text::append_utf8(out, b);
  return out;
}

// `bytes` must hold at least 2 * `units` bytes; both callers make sure of that.
std::string utf16le_text(std::span<const std::uint8_t> bytes, std::size_t units) {
  std::u16string s(units, u'\0');
  for (std::size_t k = 0; k < units; ++k) s[k] = static_cast<char16_t>(le_u16(bytes, 2 * k));
  return office_text::utf16_to_utf8(s);
}

// Byte 6 is the character count, the low bit of byte 7 marks two-byte characters and the text
// starts at byte 8. A wide name of 3 characters thus needs 14 bytes; a shorter record gives an
// empty name.
std::string bound_sheet_name(std::span<const std::uint8_t> data) {
  if (data.size() < 8) return {};
  const std::size_t count = data[6];
  const bool wide = data[7] & 1;
  if (data.size() < 8 + count * (wide ? 2 : 1)) return {};
  return wide ? utf16le_text(data.subspan(8), count) : latin1_text(data.subspan(8, count));
}

// The count is at byte 6, the width flag at byte 8 and the text at byte 9. Wide text is cut to
// what fits: 15 bytes of data leave (15 - 9) / 2 = 3 units even when the count says 5. One-byte
// text that does not fit gives an empty string.
std::string label_text(std::span<const std::uint8_t> data) {
  if (data.size() <= 8) return {};
  const std::size_t count = le_u16(data, 6);
  if (data[8] & 1) {
    const std::size_t fit = (data.size() - 9) / 2;
    return utf16le_text(data.subspan(9), std::min(count, fit));
  }
  if (9 + count > data.size()) return {};
  return latin1_text(data.subspan(9, count));
}

struct Workbook {
  explicit Workbook(std::size_t text_bytes) : budget(text_bytes) {}

  // Needs an open sheet, which the walk checks through `in_sheet`. A cell beyond the limits or
  // refused by the sheet flags the whole workbook.
  void put(std::uint16_t row, std::uint16_t column, std::string text) {
    if (row >= kMaxRows || column >= kMaxColumns) {
      truncated = true;
      return;
    }
    if (!sheets.back().put(row, column, std::move(text))) truncated = true;
  }

  TextBudget budget;
  std::vector<SheetCells> sheets;
  std::vector<std::string> names;
  std::vector<std::string> strings;
  bool truncated = false;
};

}  // namespace

// Bit 1 selects a signed 30-bit integer instead of the top bits of a double, and bit 0 asks for
// division by 100. 49383 has both set: 49383 >> 2 is 12345, which gives 123.45. 0x3FF00000 has
// neither and is 1.0.
double rk_value(std::uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if (rk & 1) value /= 100;
  return value;
}

std::vector<std::string> biff_string_table(std::span<const std::uint8_t> stream, std::size_t record_start,
                                           std::size_t& resume) {
  std::vector<std::string> table;
  BiffCursor cur(stream, record_start);
  if (cur.record_size() < 8 || cur.remaining() < 8) {
    resume = cur.end();
    return table;
  }
  cur.u32();  // total count
  const std::size_t limit = std::min<std::size_t>(cur.u32(), kMaxSharedStrings);
  std::u16string units;
  while (table.size() < limit) {
    // Excel starts a string in the next CONTINUE record (without an option
    // byte) when the current record ends exactly between two strings.
    if (cur.remaining() == 0 && !cur.next_continue()) break;
    if (cur.remaining() < 3) break;
    const std::uint16_t count = cur.u16();
    const std::uint8_t flags = cur.u8();
    std::uint32_t runs = 0, extended = 0;
    if ((flags & 8) && cur.remaining() >= 2) runs = cur.u16();
    if ((flags & 4) && cur.remaining() >= 4) extended = cur.u32();
    bool wide = flags & 1;
    units.clear();
    for (std::size_t k = 0; k < count; ++k) {
      bool ended = false;
      // A loop, since a CONTINUE record may hold nothing but its option byte. With 3 of 5
      // characters in the first record, the other 2 follow the new option byte and may have
      // another width.
      while (cur.remaining() == 0) {
        // A string split across records goes on after a new option byte.
        if (!cur.next_continue() || cur.remaining() == 0) {
          ended = true;
          break;
        }
        wide = cur.u8() & 1;
      }
      if (ended || cur.remaining() < (wide ? 2u : 1u)) break;
      units.push_back(wide ? static_cast<char16_t>(cur.u16()) : static_cast<char16_t>(cur.u8()));
    }
    // The sum is 64-bit because 4 * 65535 plus a large `extended` can exceed 32 bits.
    cur.skip(std::uint64_t{4} * runs + extended);
    // A string cut short is stored too, so its index stays taken.
    table.push_back(office_text::utf16_to_utf8(units));
  }
  resume = cur.end();
  return table;
}

std::vector<OfficeSheetPreview> biff_sheets(std::span<const std::uint8_t> stream,
                                            const OfficeReadLimits& limits) {
  Workbook book(limits.max_cell_text_bytes);
  std::size_t pos = 0;
  while (pos + 4 <= stream.size()) {
    const std::uint16_t id = le_u16(stream, pos);
    const std::size_t size = le_u16(stream, pos + 2);
    if (pos + 4 + size > stream.size()) break;
    const auto data = stream.subspan(pos + 4, size);
    const bool in_sheet = !book.sheets.empty();
    switch (id) {
      case kBof:
        if (size >= 4 && le_u16(data, 2) == kWorksheetSubstream) {
          // Each sheet costs memory even without cells; a stream of nothing
          // but BOF records must not turn into millions of sheets.
          if (!book.budget.take(kSheetOverhead)) {
            book.truncated = true;
            pos = stream.size();
            continue;
          }
          book.sheets.emplace_back(book.budget);
        }
        break;
      case kBoundSheet:
        if (auto name = bound_sheet_name(data); !name.empty()) book.names.push_back(std::move(name));
        break;
      case kSst: {
        std::size_t resume = pos + 4 + size;
        // The table reader moves past the CONTINUE records it used, so `pos` comes from `resume`.
        // Those left over after the string limit fall to the default case.
        book.strings = biff_string_table(stream, pos, resume);
        pos = resume;
        continue;
      }
      case kLabelSst:
        if (in_sheet && size >= 10) {
          const auto index = static_cast<std::int32_t>(le_u32(data, 6));
          std::string text;
          // An index outside the table, for instance past the string limit, leaves the text empty.
          if (index >= 0 && static_cast<std::size_t>(index) < book.strings.size()) text = book.strings[index];
          book.put(le_u16(data, 0), le_u16(data, 2), std::move(text));
        }
        break;
      case kLabel:
        if (in_sheet && size >= 8) book.put(le_u16(data, 0), le_u16(data, 2), label_text(data));
        break;
      case kNumber:
        if (in_sheet && size >= 14)
          book.put(le_u16(data, 0), le_u16(data, 2), number_cell_text(le_f64(data, 6)));
        break;
      case kRk:
        if (in_sheet && size >= 10)
          book.put(le_u16(data, 0), le_u16(data, 2), number_cell_text(rk_value(le_u32(data, 6))));
        break;
      default:
        break;
    }
    pos += 4 + size;
  }

  std::vector<OfficeSheetPreview> out;
  out.reserve(book.sheets.size());
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    OfficeSheetPreview sheet;
    // Names and sheets are matched by order; a sheet without a name gets its number, counted from
    // 1.
    sheet.name = i < book.names.size() ? book.names[i] : std::to_string(i + 1);
    sheet.rows = book.sheets[i].take_matrix();
    sheet.truncated = book.truncated;
    out.push_back(std::move(sheet));
  }
  return out;
}

}  // namespace app::office
