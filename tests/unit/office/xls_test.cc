/*
 * Feeds hand-built BIFF8 streams to the sheet preview and compares the rows, names and truncation
 * flags that come back. Most tests chain Biff records, starting with the globals and then one
 * substream per worksheet, and pass them bare or wrapped by make_ole. Others call the string
 * table, number and compound-file readers directly to pin down rules that a whole-sheet result
 * would hide. The damage tests patch bytes at offsets fixed by the layout make_ole produces.
 */
#include <gtest/gtest.h>

#include "app/helpers/utils/office/biff_reader.h"
#include "app/helpers/utils/office/office_preview.h"
#include "app/helpers/utils/office/ole_compound_file.h"
#include "tests/unit/office/office_fixtures.h"

namespace app {
// Readable failure output for whole-sheet comparisons.
void PrintTo(const OfficeSheetPreview& s, std::ostream* os) {
  *os << "{" << s.name << ", truncated=" << s.truncated << ", rows=[";
  for (const auto& row : s.rows) {
    *os << "[";
    // Quotes make empty cells visible in the failure text.
    for (const auto& cell : row) *os << "\"" << cell << "\" ";
    *os << "]";
  }
  *os << "]}";
}
}  // namespace app

namespace {

using app::OfficeSheetPreview;
using fixtures::Biff;
using fixtures::Bytes;
using Rows = std::vector<std::vector<std::string>>;

// Bit 1 marks an integer and bit 0 a division by 100, with the value in the upper 30 bits. 250
// with cents gives 1000 | 2 | 1 = 1003, which reads as 2.5. The cast to unsigned comes before the
// shift so that negative values keep their two's complement bits.
std::uint32_t rk_integer(std::int32_t v, bool cents) {
  return (static_cast<std::uint32_t>(v) << 2) | 2u | (cents ? 1u : 0u);
}

// Ends the globals substream, so callers append the worksheets afterwards, in the order of the
// names.
Biff workbook_globals(std::initializer_list<const char16_t*> names,
                      const std::vector<std::u16string>& strings) {
  Biff b;
  b.bof_globals();
  for (const char16_t* n : names) b.bound_sheet(n);
  if (!strings.empty()) b.sst(strings);
  b.eof();
  return b;
}

// Covers each kind of cell record. A string index outside the table gives an empty cell, and rows
// keep their own lengths instead of being padded to the widest one.
TEST(XlsPreview, ReadsCellsOfEveryWorksheet) {
  Biff b = workbook_globals({u"Остатки", u"Second"}, {u"Цемент", u"Sand"});
  b.bof_worksheet()
      .label_sst(0, 0, 0)
      .label_sst(0, 1, 1)
      .label_sst(0, 2, 7)  // outside the table
      .label(1, 0, u"Latin1 \u00e9", false)
      .label(1, 1, u"Кирпич", true)
      .number(2, 0, 3.0)
      .number(2, 1, 2.5)
      .number(2, 2, -1234.5)
      .rk(3, 0, rk_integer(250, true))
      .rk(3, 1, rk_integer(-3, false))
      .rk(3, 2, 0x3FF00000u)  // 1.0 as the high half of a double
      .rk(3, 3, 0x3FF00000u | 1u)
      .eof();
  b.bof_worksheet().number(0, 0, 0.1).eof();
  const auto sheets = app::extract_sheet_preview(fixtures::make_ole({{u"Workbook", b.bytes()}}));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0], (OfficeSheetPreview{"Остатки",
                                           Rows{{"Цемент", "Sand", ""},
                                                {"Latin1 \u00e9", "Кирпич"},
                                                {"3", "2.5", "-1234.5"},
                                                {"2.5", "-3", "1", "0.01"}},
                                           false}));
  EXPECT_EQ(sheets[1], (OfficeSheetPreview{"Second", Rows{{"0.1"}}, false}));
}

// The stream is found as "Workbook" or "Book" whatever the letter case, also behind another stream
// and with 4096-byte sectors. A container with neither name gives no sheets.
TEST(XlsPreview, StreamLookupAndBareStreams) {
  Biff b = workbook_globals({u"S"}, {});
  b.bof_worksheet().number(0, 0, 1).eof();
  const Rows one{{"1"}};
  EXPECT_EQ(app::extract_sheet_preview(fixtures::make_ole({{u"BOOK", b.bytes()}})).at(0).rows, one);
  EXPECT_EQ(app::extract_sheet_preview(fixtures::make_ole({{u"Other", {1, 2}}, {u"workbook", b.bytes()}}))
                .at(0)
                .rows,
            one);
  EXPECT_EQ(app::extract_sheet_preview(fixtures::make_ole({{u"Workbook", b.bytes()}}, 12)).at(0).rows, one);
  EXPECT_TRUE(app::extract_sheet_preview(fixtures::make_ole({{u"WordDocument", b.bytes()}})).empty());
  // Without the compound-file signature the bytes are the BIFF stream.
  EXPECT_EQ(app::extract_sheet_preview(b.bytes()).at(0).rows, one);
}

// An empty sheet name is skipped rather than kept as a blank, so the first worksheet takes "Named"
// and the remaining two fall back to their position.
TEST(XlsPreview, SheetNamesAndTruncationAreWorkbookWide) {
  Biff b;
  b.bof_globals().bound_sheet(u"").bound_sheet(u"Named").eof();
  b.bof_worksheet().number(0, 0, 1).eof();
  // Row 199 and column 29 are the last ones kept, counted from zero. The next two cells lie just
  // outside, one by row and one by column, and set the flag on all three sheets.
  b.bof_worksheet().number(199, 29, 2).number(200, 0, 3).number(0, 30, 4).eof();
  b.bof_worksheet().eof();
  const auto sheets = app::extract_sheet_preview(b.bytes());
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, "Named");
  EXPECT_EQ(sheets[1].name, "2");
  EXPECT_EQ(sheets[2].name, "3");
  for (const auto& s : sheets) EXPECT_TRUE(s.truncated) << s.name;
  ASSERT_EQ(sheets[1].rows.size(), 200u);
  EXPECT_EQ(sheets[1].rows[199].size(), 30u);
  EXPECT_EQ(sheets[1].rows[199][29], "2");
  EXPECT_TRUE(sheets[2].rows.empty());
}

TEST(XlsPreview, CellsBeforeTheFirstWorksheetAreIgnored) {
  Biff b;
  b.bof_globals().number(0, 0, 9).eof();
  EXPECT_TRUE(app::extract_sheet_preview(b.bytes()).empty());
  // The builder keeps its earlier records, so this extends the same stream: the cell in the
  // globals must still not appear in the new sheet.
  b.bof_worksheet().eof();
  const auto sheets = app::extract_sheet_preview(b.bytes());
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].rows.empty());
}

Bytes u16le(std::initializer_list<std::uint16_t> values) {
  Bytes out;
  for (auto v : values)
    out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  return out;
}

// Reads from offset 0, so the stream must begin with the string table record. The resume position
// is not examined here.
std::vector<std::string> string_table(const Bytes& stream) {
  std::size_t resume = 0;
  return app::office::biff_string_table(stream, 0, resume);
}

// "next" is also longer than two characters, so the stream has three records. It starts in the
// first CONTINUE behind the rest of the first string, breaks after "ne", and its 8-bit text goes
// on as 16-bit "xt" in the second.
TEST(XlsStringTable, StringContinuesWithAWiderWidth) {
  Biff b;
  b.sst({u"ab\u0416\u0437", u"next"}, 2, true);
  EXPECT_EQ(string_table(b.bytes()), (std::vector<std::string>{"abЖз", "next"}));
}

TEST(XlsStringTable, ContinuationRules) {
  // Four 16-bit words make two 32-bit counts. With three strings promised, the cases that supply
  // fewer show that the table ends where the data does.
  const Bytes header = u16le({2, 0, 3, 0});  // total 2, unique 3
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<std::string> expected;
  };
  const auto sst = [&](const Bytes& body) {
    Biff b;
    Bytes data = header;
    data.insert(data.end(), body.begin(), body.end());
    b.record(0x00FC, data);
    return b;
  };
  const Case cases[] = {
      // Excel starts a string in a new CONTINUE record, without an option
      // byte, when the SST record is full between two strings.
      {"string begins in CONTINUE",
       [&] {
         Biff b = sst({2, 0, 0, 'h', 'i'});
         b.record(0x003C, {3, 0, 0, 'y', 'o', 'u'});
         return b.bytes();
       }(),
       {"hi", "you"}},
      // Formatting runs of a rich string spill into the next record.
      {"formatting runs spill over",
       [&] {
         // Flag 0x08 announces formatting runs, here one run of four bytes. Two bytes are in this
         // record and two open the next, without an option byte, because the break does not fall
         // inside characters.
         Biff b = sst({2, 0, 0x08, 1, 0, 'r', 'i', 0, 0});
         b.record(0x003C, {0, 0, 2, 0, 0, 'o', 'k'});
         return b.bytes();
       }(),
       {"ri", "ok"}},
      {"string cut where no CONTINUE follows", sst({5, 0, 0, 'a', 'b'}).bytes(), {"ab"}},
      {"character that does not fit ends the string", sst({2, 0, 1, 'a', 0, 'b'}).bytes(), {"a"}},
      {"another record after the SST ends the table",
       [&] {
         // Three characters are promised and one is present. The record that follows has another
         // id, so its bytes must not be taken as text.
         Biff b = sst({3, 0, 0, 'a'});
         b.record(0x0203, {1, 2, 3});
         return b.bytes();
       }(),
       {"a"}},
      {"empty CONTINUE ends the string",
       [&] {
         Biff b = sst({3, 0, 0, 'a'});
         b.record(0x003C, {});
         return b.bytes();
       }(),
       {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(string_table(c.stream), c.expected) << c.name;
}

// Index 4999 is the last string kept and 5000 reads as empty. The worksheet behind the table is
// still found, so the walk goes on past the strings that were not stored.
TEST(XlsStringTable, AtMost5000StringsAndTheWalkResumesAfterTheTable) {
  std::vector<std::u16string> strings(5100, u"s");
  strings[4999] = u"last";
  Biff b;
  b.bof_globals().sst(strings).eof();
  b.bof_worksheet().label_sst(0, 0, 4999).label_sst(0, 1, 5000).eof();
  const auto sheets = app::extract_sheet_preview(b.bytes());
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].rows, (Rows{{"last", ""}}));
}

// Without the integer bit the value is the high half of a double, with the two flag bits masked
// off: 0x3FF00001 is 1.0 divided by 100. 536870911 is 2^29 - 1, the largest integer that fits.
TEST(XlsNumbers, RkValues) {
  const std::pair<std::uint32_t, double> cases[] = {
      {rk_integer(250, true), 2.5},
      {rk_integer(-3, false), -3.0},
      {rk_integer(536870911, false), 536870911.0},
      {0x3FF00000u, 1.0},
      {0x3FF00001u, 0.01},
      {0xC0000000u, -2.0},
  };
  for (const auto& [rk, value] : cases) EXPECT_EQ(app::office::rk_value(rk), value) << std::hex << rk;
}

// Each part damages its own copy of a good file, so the failures do not influence each other.
TEST(XlsDamaged, BrokenContainersGiveNoSheets) {
  Biff b = workbook_globals({u"S"}, {});
  b.bof_worksheet().number(0, 0, 1).eof();
  const Bytes good = fixtures::make_ole({{u"Workbook", b.bytes()}});

  auto bad_shift = good;
  // Offset 30 holds the sector shift, which make_ole set to 9.
  bad_shift[30] = 8;
  EXPECT_TRUE(app::extract_sheet_preview(bad_shift).empty());

  auto short_file = good;
  // One byte less than the 512-byte header.
  short_file.resize(511);
  EXPECT_TRUE(app::extract_sheet_preview(short_file).empty());

  auto no_fat = good;
  // Offset 76 is the first FAT slot in the header; all ones marks it unused, so no FAT can be
  // loaded.
  for (int k = 0; k < 4; ++k) no_fat[76 + k] = 0xFF;
  EXPECT_TRUE(app::extract_sheet_preview(no_fat).empty());

  // A stream chain that loops on itself ends instead of repeating.
  auto looping = good;
  // Sector 0 follows the header, so the FAT starts at byte 512. The entry for sector 2 is made to
  // name sector 2 itself.
  const std::size_t fat = 512;
  const std::uint32_t stream_sector = 2;  // FAT, directory, then the stream
  for (int k = 0; k < 4; ++k)
    looping[fat + 4 * stream_sector + k] = static_cast<std::uint8_t>(stream_sector >> (8 * k));
  // The directory is sector 1, at byte 1024. Its second entry describes the stream, with the size
  // at offset 120; the huge size keeps the declared length from ending the loop.
  for (int k = 0; k < 4; ++k) looping[512 * 2 + 128 + 120 + k] = 0xFF;  // size 4 GiB
  const auto stream = app::office::ole_stream(looping, "Workbook");
  ASSERT_TRUE(stream.has_value());
  EXPECT_LE(stream->size(), looping.size());

  auto cut = b.bytes();
  // The closing record is four bytes long, so one stray byte of it is left and the number before
  // it stays whole.
  cut.resize(cut.size() - 3);
  EXPECT_EQ(app::extract_sheet_preview(cut).at(0).rows, (Rows{{"1"}}));
}

// 6000 cells repeating 2000 characters would need 12 million bytes from a small file. The budget
// of 1 MiB has to stop the copying and mark the sheet as truncated.
TEST(XlsDamaged, CellTextBudgetBoundsRepeatedStrings) {
  Biff b;
  b.bof_globals().sst({std::u16string(2000, u'x')}).eof();
  b.bof_worksheet();
  for (std::uint16_t r = 0; r < 200; ++r)
    for (std::uint16_t c = 0; c < 30; ++c) b.label_sst(r, c, 0);
  b.eof();
  app::OfficeReadLimits limits;
  limits.max_cell_text_bytes = 1 << 20;
  const auto sheets = app::extract_sheet_preview(b.bytes(), limits);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].truncated);
  std::size_t kept = 0;
  for (const auto& row : sheets[0].rows)
    for (const auto& cell : row) kept += cell.size();
  EXPECT_LE(kept, limits.max_cell_text_bytes);
}

}  // namespace
