/*
 * Runs XLSX packages, built in memory from literal row markup, through the sheet preview and
 * checks cells, names, order and truncation. A table covers where cells land and how their values
 * read, while separate tests cover how sheets are found through the workbook and its
 * relationships. The rest use damaged, oversized or unclosed input, which must end in an empty
 * result, an exception or a bounded one, depending on the kind. Column and row limits are the same
 * as in the XLS tests: 30 columns and 200 rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/helpers/utils/office/office_preview.h"
#include "app/helpers/utils/office/ooxml_reader.h"
#include "tests/unit/office/office_fixtures.h"

namespace {

using app::OfficeSheetPreview;
using Rows = std::vector<std::vector<std::string>>;

// The rows go into the worksheet unescaped, so a case can hold any markup, including broken
// elements.
std::vector<OfficeSheetPreview> one_sheet(const std::string& rows_xml,
                                          const std::vector<std::string>& shared = {}) {
  return app::extract_sheet_preview(
      fixtures::make_xlsx({{"Data", fixtures::worksheet_xml(rows_xml)}}, shared));
}

// Gaps are filled so that position matches the reference: the missing row 2 becomes an empty row
// and the missing B1 an empty cell. Numbers keep their written form, 12.50 here, while booleans
// become words.
TEST(XlsxPreview, ReadsSheetsInWorkbookOrderWithTheirValues) {
  const auto bytes = fixtures::make_xlsx(
      {{"Склад & Co",
        fixtures::worksheet_xml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1"><v>12.50</v></c></row>)"
                                R"(<row r="3"><c r="B3" t="inlineStr"><is><t>inline &lt;b&gt;</t></is></c>)"
                                R"(<c r="C3" t="b"><v>1</v></c><c r="D3" t="b"><v>0</v></c></row>)")},
       {"Second", fixtures::worksheet_xml(R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row>)")}},
      {"Цемент М500", "x<y"});
  const auto sheets = app::extract_sheet_preview(bytes);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(
      sheets[0],
      (OfficeSheetPreview{
          "Склад & Co", Rows{{"Цемент М500", "", "12.50"}, {}, {"", "inline <b>", "TRUE", "FALSE"}}, false}));
  EXPECT_EQ(sheets[1], (OfficeSheetPreview{"Second", Rows{{}, {"x<y"}}, false}));
}

// Each case is a worksheet of its own, compared in full, so misplaced or extra cells show up as
// well as wrong text.
TEST(XlsxPreview, CellPlacementAndValueRules) {
  struct Case {
    const char* name;
    std::string rows;
    Rows expected;
    bool truncated;
  } const cases[] = {
      {"column letters", R"(<row r="7"><c r="AB7"><v>x</v></c></row>)",
       [] {
         // AB is column 27 and row 7 has index 6, so six empty rows come first and the row is 28
         // cells long.
         Rows r(7);
         r[6].resize(28);
         r[6][27] = "x";
         return r;
       }(),
       false},
      {"last column kept, next dropped",
       R"(<row r="1"><c r="AD1"><v>29</v></c><c r="AE1"><v>30</v></c></row>)",
       [] {
         // AD is index 29, the last of the 30 columns kept. AE is dropped and sets the truncation
         // flag, but adds no empty cell.
         Rows r(1, std::vector<std::string>(30));
         r[0][29] = "29";
         return r;
       }(),
       true},
      {"lower-case reference", R"(<row r="1"><c r="b1"><v>1</v></c></row>)", Rows{{"", "1"}}, false},
      {"rows numbered below 1 dropped",
       R"(<row r="0"><c><v>z</v></c></row><row r="-3"><c><v>n</v></c></row><row r="2"><c><v>2</v></c></row>)",
       Rows{{}, {"2"}}, false},
      {"row 200 kept", R"(<row r="200"><c r="A200"><v>end</v></c></row>)",
       [] {
         // The 199 rows before it are present but empty.
         Rows r(200);
         r[199] = {"end"};
         return r;
       }(),
       false},
      {"row 201 ends the sheet",
       R"(<row r="1"><c r="A1"><v>a</v></c></row><row r="201"><c r="A201"><v>b</v></c></row>)", Rows{{"a"}},
       true},
      {"rows and cells without references",
       R"(<row><c><v>a</v></c><c><v>b</v></c></row><row><c><v>c</v></c></row>)", Rows{{"a", "b"}, {"c"}},
       false},
      {"shared index out of range stays as digits", R"(<row r="1"><c r="A1" t="s"><v>99999</v></c></row>)",
       Rows{{"99999"}}, false},
      {"number kept as written", R"(<row r="1"><c r="A1"><v>1.50E+3</v></c></row>)", Rows{{"1.50E+3"}},
       false},
      {"formula result", R"(<row r="1"><c r="A1"><f>SUM(B1:B2)</f><v>3</v></c></row>)", Rows{{"3"}}, false},
      {"numeric references kept", R"(<row r="1"><c r="A1" t="str"><v>&#1071; &amp;amp;</v></c></row>)",
       Rows{{"&#1071; &amp;"}}, false},
      {"later row replaces same number",
       R"(<row r="1"><c r="A1"><v>old</v></c></row><row r="1"><c r="B1"><v>new</v></c></row>)",
       Rows{{"", "new"}}, false},
      {"row without cells is not stored", R"(<row r="1"></row><row><c><v>x</v></c></row>)", Rows{{"x"}},
       false},
      // A styled empty cell closes itself and must not take the next cell's value.
      {"self-closing cell", R"(<row r="1"><c r="A1" s="3"/><c r="B1"><v>5</v></c></row>)", Rows{{"", "5"}},
       false},
      {"cell without value", R"(<row r="1"><c r="A1" t="s"></c><c r="B1"><v>7</v></c></row>)",
       Rows{{"", "7"}}, false},
      {"self-closing row", R"(<row r="4" ht="30" customHeight="1"/><row r="5"><c r="A5"><v>v</v></c></row>)",
       Rows{{}, {}, {}, {}, {"v"}}, false},
  };
  for (const auto& c : cases) {
    // One shared string is supplied to each case, so index 99999 lies outside the table.
    const auto sheets = one_sheet(c.rows, {"s0"});
    ASSERT_EQ(sheets.size(), 1u) << c.name;
    EXPECT_EQ(sheets[0].rows, c.expected) << c.name;
    EXPECT_EQ(sheets[0].truncated, c.truncated) << c.name;
  }
}

// AE1 is the sole cell of the first sheet, so dropping it leaves no rows. The flag stays with that
// sheet and does not spread over the workbook as it does for XLS.
TEST(XlsxPreview, OnlyTheSheetPastTheLimitIsTruncated) {
  const auto sheets = app::extract_sheet_preview(
      fixtures::make_xlsx({{"A", fixtures::worksheet_xml(R"(<row r="1"><c r="AE1"><v>x</v></c></row>)")},
                           {"B", fixtures::worksheet_xml(R"(<row r="1"><c r="A1"><v>y</v></c></row>)")}}));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_TRUE(sheets[0].truncated);
  EXPECT_TRUE(sheets[0].rows.empty());
  EXPECT_FALSE(sheets[1].truncated);
}

// A workbook part without relationships cannot tell which member a sheet refers to, so its name
// "Named" is not used and the sheet is called "1". The workbook alone, with no worksheet member,
// gives no sheets.
TEST(XlsxPreview, WithoutWorkbookOrRelationshipsTheFirstWorksheetIsSheetOne) {
  const std::string sheet = fixtures::worksheet_xml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
  const std::string workbook =
      R"(<workbook><sheets><sheet name="Named" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const OfficeSheetPreview sheet_one{"1", Rows{{"1"}}, false};

  EXPECT_EQ(app::extract_sheet_preview(fixtures::make_zip({{"xl/worksheets/sheet1.xml", sheet}})),
            std::vector{sheet_one});
  EXPECT_EQ(app::extract_sheet_preview(
                fixtures::make_zip({{"xl/workbook.xml", workbook}, {"xl/worksheets/sheet1.xml", sheet}})),
            std::vector{sheet_one});
  EXPECT_TRUE(app::extract_sheet_preview(fixtures::make_zip({{"xl/workbook.xml", workbook}})).empty());
  // Member names are matched without regard to case or slash direction.
  EXPECT_EQ(app::extract_sheet_preview(fixtures::make_zip({{"XL\\Worksheets\\Sheet1.XML", sheet}})),
            std::vector{sheet_one});
}

// When an id occurs twice the later target wins, so r1 leads to worksheets/first.xml. Relative
// targets are resolved against xl/, and a leading slash means the package root. The sheet with the
// unknown id r9 is left out, and the element sheets_extra must not be mistaken for a sheet
// although its name begins the same way.
TEST(XlsxPreview, SheetListFollowsRelationships) {
  const std::string workbook =
      R"(<workbook><sheets><sheet name="" sheetId="1" r:id="r1"/><sheet name="Gone" r:id="r9"/>)"
      R"(<sheet name="Abs" sheetId="3" r:id="r3"/><sheets_extra name="x" r:id="r1"/></sheets></workbook>)";
  const std::string rels = R"(<Relationships><Relationship Id="r1" Target="old.xml"/>)"
                           R"(<Relationship Id="r3" Type="t" Target="/xl/worksheets/abs.xml"/>)"
                           R"(<Relationship Id="r1" Target="worksheets/first.xml"/></Relationships>)";
  const auto refs = app::office::xlsx_sheet_refs(&workbook, &rels);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].name, "1");
  EXPECT_EQ(refs[0].path, "xl/worksheets/first.xml");
  EXPECT_EQ(refs[1].name, "Abs");
  EXPECT_EQ(refs[1].path, "xl/worksheets/abs.xml");
}

// Letters count in base 26 with A as 1, then one is subtracted: AB is 1 * 26 + 2 - 1 = 27. A
// reference without letters gives column 0.
TEST(XlsxPreview, ColumnIndexOfReferences) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"A1", 0}, {"Z9", 25}, {"AA1", 26}, {"AB7", 27}, {"ad1", 29}, {"7", 0}, {"", 0}, {"XFD1", 16383}};
  for (const auto& [ref, col] : cases) EXPECT_EQ(app::office::xlsx_column_index(ref), col) << ref;
  // 200 letters exceed the range of 64 bits. The result must still lie beyond the column limit and
  // not wrap round to a column that would be shown.
  EXPECT_GT(app::office::xlsx_column_index(std::string(200, 'Z')), 30);
}

// A package that cannot be opened as a ZIP gives an empty list, in contrast to a member that
// cannot be inflated, which throws.
TEST(XlsxPreview, UnreadablePackageGivesNoSheets) {
  EXPECT_TRUE(app::extract_sheet_preview(fixtures::bytes_of("PK\x03\x04 not really a zip file")).empty());
  auto bytes = fixtures::make_xlsx({{"A", fixtures::worksheet_xml("")}});
  bytes.resize(bytes.size() / 2);  // central directory gone
  EXPECT_TRUE(app::extract_sheet_preview(bytes).empty());
}

// Overwrites the compressed data of a member with bytes no inflater accepts.
void spoil_member(fixtures::Bytes& zip, std::string_view name) {
  // Walks byte by byte to the local header of the member. That header has 30 fixed bytes, so the
  // bound keeps the length fields within the buffer.
  for (std::size_t i = 0; i + 30 < zip.size(); ++i) {
    if (std::memcmp(zip.data() + i, "PK\x03\x04", 4) != 0) continue;
    // The lengths of the name and the extra field are little-endian at offsets 26 and 28. The
    // compressed data starts behind both.
    const std::size_t name_len = zip[i + 26] | (zip[i + 27] << 8);
    const std::size_t extra = zip[i + 28] | (zip[i + 29] << 8);
    if (std::string_view(reinterpret_cast<const char*>(zip.data() + i + 30), name_len) != name) continue;
    const std::size_t data = i + 30 + name_len + extra;
    // A first byte of 0xFF selects the reserved deflate block type, which an inflater has to
    // reject. The member's data must be at least eight bytes long, or the next header is
    // overwritten too.
    for (std::size_t k = 0; k < 8; ++k) zip[data + k] = 0xFF;
    return;
  }
  FAIL() << "member not found";
}

TEST(XlsxPreview, MemberThatCannotBeInflatedFailsThePreview) {
  auto bytes =
      fixtures::make_xlsx({{"A", fixtures::worksheet_xml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")}});
  spoil_member(bytes, "xl/worksheets/sheet1.xml");
  // The exception is caught by hand because its key is checked as well as its type.
  try {
    app::extract_sheet_preview(bytes);
    FAIL() << "expected a failure";
  } catch (const app::OfficePreviewException& e) {
    EXPECT_STREQ(e.key(), "ws_document_preview_failed");
  }
}

// Two MiB of blanks compress to a few kilobytes. The same bytes fail under a limit of 1 MiB and
// succeed under 4 MiB, which shows that the limit decides and not the content.
TEST(XlsxPreview, InflatingPastTheLimitFailsInsteadOfExhaustingMemory) {
  const std::string padding(2 << 20, ' ');
  const auto bytes = fixtures::make_xlsx(
      {{"A", fixtures::worksheet_xml(padding + R"(<row r="1"><c r="A1"><v>1</v></c></row>)")}});
  ASSERT_LT(bytes.size(), 64u << 10);  // a small file that inflates to megabytes
  app::OfficeReadLimits limits;
  limits.max_inflated_bytes = 1 << 20;
  EXPECT_THROW(app::extract_sheet_preview(bytes, limits), app::OfficePreviewException);
  limits.max_inflated_bytes = 4 << 20;
  EXPECT_EQ(app::extract_sheet_preview(bytes, limits).at(0).rows, (Rows{{"1"}}));
}

TEST(XlsxPreview, CellTextBudgetBoundsRepeatedLongStrings) {
  // Every cell refers to one long shared string: the copies are bounded.
  std::string rows;
  // The cells have no references, so they take the columns in order. 200 rows of 30 cells with
  // 1000 bytes each ask for 6,000,000 bytes against a budget of 100,000.
  for (int r = 1; r <= 200; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 30; ++c) rows += "<c t=\"s\"><v>0</v></c>";
    rows += "</row>";
  }
  app::OfficeReadLimits limits;
  limits.max_cell_text_bytes = 100 * 1000;
  const auto sheets = app::extract_sheet_preview(
      fixtures::make_xlsx({{"A", fixtures::worksheet_xml(rows)}}, {std::string(1000, 'x')}), limits);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].truncated);
  std::size_t kept = 0;
  for (const auto& row : sheets[0].rows)
    for (const auto& cell : row) kept += cell.size();
  EXPECT_LE(kept, limits.max_cell_text_bytes);
  // The lower bound guards against giving up too early: what is left unused may be at most one
  // string.
  EXPECT_GE(kept, limits.max_cell_text_bytes - 1000);
}

// The negative rows must neither appear nor set the truncation flag, and the valid row after them
// must still be read.
TEST(XlsxPreview, ManyRowsNumberedBelowOneKeepNothing) {
  // Each such row used to stay in the sheet's map under its own number.
  std::string rows;
  for (int i = 1; i <= 100000; ++i) rows += "<row r=\"-" + std::to_string(i) + "\"><c><v></v></c></row>";
  rows += R"(<row r="1"><c><v>kept</v></c></row>)";
  const auto sheets = one_sheet(rows);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].rows, Rows{{"kept"}});
  EXPECT_FALSE(sheets[0].truncated);
}

TEST(SheetCells, RowsOutsideThePreviewAreNeverStored) {
  // Stored rows cost memory beyond the text budget; rows that can never be
  // shown must not be kept, nor keep their text charged.
  app::office::TextBudget budget(100);
  app::office::SheetCells cells(budget);
  // Row indexes count from zero here, so 200 is the first one past the end and -1 the last one
  // before the start.
  for (std::int64_t row : {-1, -1000000, 200, 5000}) {
    // Charges the one byte of "x" as a reader would before handing over the row. Refusing the row
    // has to give that byte back.
    ASSERT_TRUE(budget.take(1));
    cells.replace_row(row, {{0, "x"}});
    EXPECT_FALSE(cells.put(row, 0, "y"));
  }
  EXPECT_EQ(cells.row_count(), 0u);
  // The full 100 bytes can be taken just if each refused row returned its charge and the refused
  // puts left none behind.
  EXPECT_TRUE(budget.take(100));
}

TEST(XlsxPreview, UnclosedElementsEndTheScanQuickly) {
  // Thousands of unclosed rows: a scan that retried every start would be
  // quadratic; this one stops at the first missing closer.
  std::string rows;
  // No row is ever closed, so not even the first one yields a cell.
  for (int i = 0; i < 200000; ++i) rows += "<row r=\"1\"><c><v>1</v>";
  const auto sheets = one_sheet(rows);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].rows.empty());

  // One row of unclosed cells: each cell's search for its value ends at the
  // same place instead of rescanning the rest of the row.
  std::string cells;
  // These cells are unclosed too, but the row around them is closed, so the row itself is still
  // read.
  for (int i = 0; i < 100000; ++i) cells += "<c><is><t>x";
  const auto wide = one_sheet("<row r=\"1\"><c r=\"A1\"><v>first</v></c>" + cells + "</row>");
  ASSERT_EQ(wide.size(), 1u);
  // The unclosed cells count as empty ones and fill the row up to its 30 columns. The thousands
  // beyond that are dropped, hence the truncation flag.
  std::vector<std::string> first_row(30);
  first_row[0] = "first";
  EXPECT_EQ(wide[0].rows, Rows{first_row});
  EXPECT_TRUE(wide[0].truncated);
}

}  // namespace
