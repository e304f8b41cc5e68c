// The report spreadsheet read back with a real reader: the file is unpacked
// with unzip and its sheet XML read: title, time and info rows merged
// across the table, the empty row, the header row with its style, the
// numbered rows and the fitted column widths. Then the file name, the time
// texts and the export through the save dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/report_xlsx_exporter.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"

namespace {

using Strings = std::vector<std::string>;

struct MoscowTime : test::ScopedTimeZone {
  MoscowTime() : ScopedTimeZone("Europe/Moscow") {}
};

// 14 March 2026, 09:05:02 in Moscow.
const app::DateTime kAt = app::DateTime::in_utc(1773468302LL * 1000000);

std::string unzip_member(const std::filesystem::path& file, const std::string& member) {
  const std::string command = "unzip -p '" + file.string() + "' '" + member + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  return out;
}

// What a reader finds in the sheet.
struct Sheet {
  std::map<std::string, std::string> text;   // by cell reference
  std::map<std::string, std::string> style;  // style index by cell reference
  Strings merges;
  std::map<int, double> widths;  // by column number
  int last_row = 0;
  std::string sheet_name;
  std::string styles;

  static Sheet read(const std::filesystem::path& file) {
    Sheet s;
    pugi::xml_document doc;
    const std::string xml = unzip_member(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(doc.load_string(xml.c_str())) << "no sheet in " << file;
    const auto ws = doc.child("worksheet");
    for (auto row : ws.child("sheetData").children("row")) {
      s.last_row = std::max(s.last_row, row.attribute("r").as_int());
      for (auto c : row.children("c")) {
        const std::string ref = c.attribute("r").value();
        s.text[ref] = c.child("is").child("t").text().get();
        s.style[ref] = c.attribute("s").value();
      }
    }
    for (auto m : ws.child("mergeCells").children("mergeCell"))
      s.merges.push_back(m.attribute("ref").value());
    for (auto col : ws.child("cols").children("col")) {
      s.widths[col.attribute("min").as_int()] = col.attribute("width").as_double();
    }
    pugi::xml_document book;
    book.load_string(unzip_member(file, "xl/workbook.xml").c_str());
    s.sheet_name = book.child("workbook").child("sheets").child("sheet").attribute("name").value();
    s.styles = unzip_member(file, "xl/styles.xml");
    return s;
  }
};

class ReportExport : public ::testing::Test {
 protected:
  ReportExport() { EXPECT_TRUE(test::run_task(translator.change_language(app::Language::from_code("ru")))); }

  app::ReportSheet sheet(Strings headers, Strings info, app::ReportRows rows) {
    app::ReportExportRequest request;
    request.headers = std::move(headers);
    request.info_lines = std::move(info);
    request.rows = std::make_shared<const app::ReportRows>(std::move(rows));
    request.title = "Остатки на складах";
    return app::report_sheet(request, kAt);
  }
  std::filesystem::path write(const app::ReportSheet& s) {
    const auto file = dir / ("sheet" + std::to_string(++written) + ".xlsx");
    app::write_report_workbook(s, file, dir.path());
    return file;
  }

  MoscowTime zone;
  test::TempDir dir;
  int written = 0;
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  app::CurrentTranslator current{translator};
};

TEST_F(ReportExport, TheSheetReadsBackWithItsTitleMergesHeaderAndRows) {
  const auto file =
      write(sheet({"Наименование", "Остаток", "Примечание"}, {"Склад: Центральный", "Период: март"},
                  {{"Болт М8", "12.500", ""}, {"Гайка", "3", "срочно"}}));
  const Sheet s = Sheet::read(file);
  EXPECT_EQ(s.sheet_name, "Отчёт");
  EXPECT_EQ(s.text.at("A1"), "Остатки на складах");
  EXPECT_EQ(s.text.at("A2"), "Сформирован: 14.03.2026 09:05:02");
  EXPECT_EQ(s.text.at("A3"), "Склад: Центральный");
  EXPECT_EQ(s.text.at("A4"), "Период: март");
  // Three columns: the lines span A to C, one column fewer than the header.
  EXPECT_EQ(s.merges, (Strings{"A1:C1", "A2:C2", "A3:C3", "A4:C4"}));
  EXPECT_EQ(s.text.count("A5"), 0u);
  EXPECT_EQ(s.text.at("A6"), "№");
  EXPECT_EQ(s.text.at("B6"), "Наименование");
  EXPECT_EQ(s.text.at("D6"), "Примечание");
  EXPECT_EQ(s.text.at("A7"), "1");
  EXPECT_EQ(s.text.at("B7"), "Болт М8");
  EXPECT_EQ(s.text.at("C7"), "12.500");  // text, as the server sent it
  EXPECT_EQ(s.text.count("D7"), 0u);
  EXPECT_EQ(s.text.at("A8"), "2");
  EXPECT_EQ(s.text.at("D8"), "срочно");
  EXPECT_EQ(s.last_row, 8);
  // The header cells share one style: bold on a grey fill, centred; the
  // title's and the time's differ from it and from each other.
  EXPECT_EQ(s.style.at("B6"), s.style.at("A6"));
  EXPECT_NE(s.style.at("A1"), s.style.at("A6"));
  EXPECT_NE(s.style.at("A2"), s.style.at("A1"));
  EXPECT_NE(s.styles.find("FFE8E8E8"), std::string::npos);
  EXPECT_NE(s.styles.find("<i/>"), std::string::npos);
  EXPECT_NE(s.styles.find("<sz val=\"14\"/>"), std::string::npos);
  EXPECT_NE(s.styles.find("horizontal=\"center\""), std::string::npos);
  // Widths follow the longest text of each column (the merged lines aside).
  ASSERT_EQ(s.widths.size(), 4u);
  EXPECT_LT(s.widths.at(1), 8);
  EXPECT_GT(s.widths.at(2), s.widths.at(3));
  EXPECT_GE(s.widths.at(2), 12);
}

TEST_F(ReportExport, WithoutInfoLinesColumnsOrRows) {
  // No info lines: the header row is row 4 and the data start in row 5.
  Sheet s = Sheet::read(write(sheet({"A"}, {}, {{"x"}})));
  EXPECT_TRUE(s.merges.empty());  // one column: nothing to span
  EXPECT_EQ(s.text.at("A4"), "№");
  EXPECT_EQ(s.text.at("B5"), "x");
  EXPECT_EQ(s.text.count("A3"), 0u);
  // No rows: the header row is the last one.
  s = Sheet::read(write(sheet({"A", "B"}, {"one", "two"}, {})));
  EXPECT_EQ(s.last_row, 6);
  EXPECT_EQ(s.text.at("C6"), "B");
  // No columns: nothing merged, a header row of the number title alone.
  s = Sheet::read(write(sheet({}, {}, {})));
  EXPECT_TRUE(s.merges.empty());
  EXPECT_EQ(s.text.at("A4"), "№");
  EXPECT_EQ(s.text.count("B4"), 0u);
  EXPECT_EQ(s.text.at("A1"), "Остатки на складах");
}

TEST_F(ReportExport, HostileTextsAreWrittenAsText) {
  // Formula-like, markup-like and over-long cells stay texts of the sheet.
  const std::string long_text(40000, 'x');
  const Sheet s = Sheet::read(write(sheet({"<b>"}, {}, {{"=SUM(A1:A9)"}, {long_text}})));
  EXPECT_EQ(s.text.at("B4"), "<b>");
  EXPECT_EQ(s.text.at("B5"), "=SUM(A1:A9)");
  EXPECT_EQ(s.text.at("B6").size(), 32767u);
  EXPECT_NEAR(s.widths.at(2), 255, 1);  // the widest a column can be
}

TEST_F(ReportExport, FileNamesAndTimeTexts) {
  EXPECT_EQ(app::report_timestamp_text(kAt), "14.03.2026 09:05:02");
  EXPECT_EQ(app::report_file_name("Отчёт", kAt), "Отчёт_20260314_090502.xlsx");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Остатки: склад/1", "Остатки_ склад_1"},
      {"   ", "report"},
      {"", "report"},
      {" a\\b*c?d\"e<f>g|h\ti\r\nj ", "a_b_c_d_e_f_g_h_i__j"},
      {"..", "report"},
  };
  for (const auto& [title, name] : names) EXPECT_EQ(app::report_safe_file_name(title), name) << title;
  EXPECT_EQ(app::report_file_name("   ", kAt), "report_20260314_090502.xlsx");
}

TEST_F(ReportExport, ExportGoesThroughTheSaveDialogAndLeavesNoTemporaryFile) {
  std::string proposed;
  std::string title;
  std::vector<std::uint8_t> saved;
  bool cancel = false;
  app::PlatformFiles files;
  files.save = [&](std::string name, std::string dialog_title, app::SharedBytes bytes) -> app::Task<bool> {
    proposed = std::move(name);
    title = std::move(dialog_title);
    saved = bytes.to_vector();
    const bool answer = !cancel;
    return [](bool a) -> app::Task<bool> { co_return a; }(answer);
  };
  app::ReportExportRequest request;
  request.headers = {"Наименование"};
  request.rows = std::make_shared<const app::ReportRows>(app::ReportRows{{"Болт"}});
  request.file_base_name = "Остатки: склад/1";
  request.title = "Остатки";
  EXPECT_TRUE(test::run_task(app::export_report_to_xlsx(request, files, kAt)));
  EXPECT_EQ(proposed, "Остатки_ склад_1_20260314_090502.xlsx");
  EXPECT_EQ(title, "Сохранение отчёта");  // the fixture speaks Russian
  const auto file = dir / "saved.xlsx";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
  EXPECT_EQ(Sheet::read(file).text.at("B5"), "Болт");
  const auto scratch = app::report_scratch_dir();
  EXPECT_TRUE(std::filesystem::is_empty(scratch));

  cancel = true;
  EXPECT_FALSE(test::run_task(app::export_report_to_xlsx(request, files, kAt)));
  EXPECT_TRUE(std::filesystem::is_empty(scratch));

  // A place where no file can be made: a clear error, nothing left behind.
  const auto blocked = dir / "plain-file";
  std::ofstream(blocked) << "x";
  EXPECT_THROW(app::report_workbook_bytes(app::report_sheet(request, kAt), blocked / "sub"),
               app::ReportExportError);
}

}  // namespace
