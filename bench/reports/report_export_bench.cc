// The report spreadsheet against the floor: a report of 100,000 rows by 10
// columns written by the export (sheet layout, styles, merged lines and
// column widths fitted to the texts) and the same cells written directly
// with libxlsxwriter (no styles, no merges, no widths), both with the same
// workbook options. Prints the median of each, their ratio, and the time of
// the whole export step (through the temporary file, bytes read back).
// The export's own work beyond the floor (fitting the widths) is timed
// alone as well. Run by hand:
//
//   build-bench/bench/reports/report_export_bench [--rows N] [--runs K]
#include <time.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/helpers/services/report_xlsx_exporter.h"

namespace {

using Clock = std::chrono::steady_clock;

app::ReportSheet make_sheet(std::size_t rows) {
  app::ReportSheet sheet;
  sheet.sheet_name = "Отчёт";
  sheet.title = "Остатки на складах";
  sheet.generated_line = "Сформирован: 14.03.2026 09:05:02";
  sheet.info_lines = {"Склады: Центральный, Северный/Стеллаж 2", "Период: 01.03.2026 – 31.03.2026"};
  sheet.number_title = "№";
  sheet.headers = {"Наименование", "Модель",     "Артикул", "Производитель", "Ед. изм.",
                   "Дата",         "Количество", "Откуда",  "Куда",          "Примечание"};
  auto data = std::make_shared<app::ReportRows>();
  data->reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    data->push_back({"Болт М" + std::to_string(6 + i % 20) + " оцинкованный " + n, "M8-" + n, "A-" + n,
                     i % 3 ? "Крепёж-Сервис" : "", "шт", "14.03.2026 09:" + std::to_string(10 + i % 50),
                     std::to_string(i % 997) + "." + std::to_string(i % 1000), "Центральный склад",
                     "Стеллаж " + std::to_string(i % 40), i % 7 ? "" : "по заявке " + n});
  }
  sheet.rows = std::move(data);
  return sheet;
}

// The same cells written directly, with the same workbook options.
void write_floor(const app::ReportSheet& sheet, const std::filesystem::path& file,
                 const std::filesystem::path& scratch) {
  const std::string dir = scratch.string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(dir.c_str());
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.sheet_name.c_str());
  lxw_row_t row = 0;
  worksheet_write_string(ws, row++, 0, sheet.title.c_str(), nullptr);
  worksheet_write_string(ws, row++, 0, sheet.generated_line.c_str(), nullptr);
  for (const auto& line : sheet.info_lines) worksheet_write_string(ws, row++, 0, line.c_str(), nullptr);
  ++row;
  worksheet_write_string(ws, row, 0, sheet.number_title.c_str(), nullptr);
  for (lxw_col_t c = 0; c < sheet.headers.size(); ++c) {
    worksheet_write_string(ws, row, c + 1, sheet.headers[c].c_str(), nullptr);
  }
  ++row;
  std::string number;
  for (std::size_t r = 0; r < sheet.rows->size(); ++r, ++row) {
    number = std::to_string(r + 1);
    worksheet_write_string(ws, row, 0, number.c_str(), nullptr);
    const auto& cells = (*sheet.rows)[r];
    for (lxw_col_t c = 0; c < cells.size(); ++c) {
      if (!cells[c].empty()) worksheet_write_string(ws, row, c + 1, cells[c].c_str(), nullptr);
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) std::fprintf(stderr, "the floor workbook failed\n");
}

struct Timing {
  double wall = 0;
  double cpu = 0;  // of this thread: steadier than wall time on a loaded machine
};

double thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Timing measure(const std::function<void()>& work) {
  const auto start = Clock::now();
  const double cpu = thread_cpu();
  work();
  return {std::chrono::duration<double>(Clock::now() - start).count(), thread_cpu() - cpu};
}

Timing median(const std::vector<Timing>& runs) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (const auto& r : runs) {
    wall.push_back(r.wall);
    cpu.push_back(r.cpu);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 100000;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::strtoul(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const auto scratch =
      std::filesystem::temp_directory_path() / ("report_export_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  const app::ReportSheet sheet = make_sheet(rows);
  std::vector<Timing> floor_times;
  std::vector<Timing> export_times;
  std::vector<Timing> bytes_times;
  std::vector<Timing> width_times;
  std::uintmax_t floor_size = 0;
  std::uintmax_t export_size = 0;
  std::size_t bytes_size = 0;
  for (int i = 0; i < runs; ++i) {
    // Alternated, so drift of the machine's load hits both alike.
    floor_times.push_back(measure([&] { write_floor(sheet, scratch / "floor.xlsx", scratch); }));
    export_times.push_back(
        measure([&] { app::write_report_workbook(sheet, scratch / "export.xlsx", scratch); }));
    width_times.push_back(measure([&] { (void)app::report_column_widths(sheet); }));
    bytes_times.push_back(measure([&] { bytes_size = app::report_workbook_bytes(sheet, scratch).size(); }));
  }
  floor_size = std::filesystem::file_size(scratch / "floor.xlsx");
  export_size = std::filesystem::file_size(scratch / "export.xlsx");
  std::filesystem::remove_all(scratch);
  const Timing f = median(floor_times);
  const Timing e = median(export_times);
  const Timing b = median(bytes_times);
  std::printf("rows: %zu x %zu columns, %d runs (medians; wall and CPU seconds)\n", rows,
              sheet.headers.size(), runs);
  std::printf("libxlsxwriter directly (floor): wall %.3f  cpu %.3f  %ju bytes\n", f.wall, f.cpu, floor_size);
  std::printf("report export:                  wall %.3f  cpu %.3f  %ju bytes\n", e.wall, e.cpu, export_size);
  std::printf("ratio export / floor:           wall %.3f  cpu %.3f\n", e.wall / f.wall, e.cpu / f.cpu);
  const Timing w = median(width_times);
  std::printf("of which fitting the column widths: wall %.3f  cpu %.3f\n", w.wall, w.cpu);
  std::printf("export through the temporary file, bytes read back: wall %.3f  cpu %.3f  %zu bytes\n", b.wall,
              b.cpu, bytes_size);
  return 0;
}
