// The report spreadsheet: one sheet with the report's title, the time of
// the export and the report's lines above its table, every cell a text, the
// columns fitted to their contents. The workbook is written on a worker
// thread into a temporary file in the user's cache (removed on every path),
// and its bytes go to the platform's save dialog.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/date_time.h"

namespace app {

struct PlatformFiles;

using ReportRows = std::vector<std::vector<std::string>>;

// A workbook that could not be made (the message says why, in English).
class ReportExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything the sheet shows, already translated.
struct ReportSheet {
  std::string sheet_name;
  std::string title;
  std::string generated_line;
  std::vector<std::string> info_lines;
  std::string number_title;
  std::vector<std::string> headers;
  std::shared_ptr<const ReportRows> rows = std::make_shared<const ReportRows>();
};

// The widths (in characters of the default font) of columns 1 to N + 1,
// fitted to the longest text of each column's unmerged cells; none for a
// column without text.
std::vector<std::optional<double>> report_column_widths(const ReportSheet& sheet);

// Writes the workbook to `file`; large sheets keep only one row in memory,
// with their spill files in `scratch_dir`. Throws ReportExportError.
void write_report_workbook(const ReportSheet& sheet, const std::filesystem::path& file,
                           const std::filesystem::path& scratch_dir);

// The workbook's bytes, through a temporary file in `scratch_dir` that is
// removed whatever happens. Blocking: run it off the main loop.
std::vector<std::uint8_t> report_workbook_bytes(const ReportSheet& sheet,
                                                const std::filesystem::path& scratch_dir);

// Where the temporary files go: the user's cache directory of the program.
std::filesystem::path report_scratch_dir();

// The name part of the file: \ / : * ? " < > | CR LF and TAB become "_",
// then the blanks at both ends go, and then it passes safe_file_base_name;
// "report" when nothing is left.
std::string report_safe_file_name(std::string_view text);
// <safe name>_YYYYMMDD_HHMMSS.xlsx, local time of `at`.
std::string report_file_name(std::string_view base, const DateTime& at);
// DD.MM.YYYY HH:MM:SS, local time of `at`.
std::string report_timestamp_text(const DateTime& at);

struct ReportExportRequest {
  std::vector<std::string> headers;
  std::vector<std::string> info_lines;
  std::shared_ptr<const ReportRows> rows = std::make_shared<const ReportRows>();
  std::string file_base_name;
  std::string title;
};

// The sheet of a request at the moment `at` (the texts in the current
// language).
ReportSheet report_sheet(const ReportExportRequest& request, const DateTime& at);

// Builds the workbook off the main loop and offers it in the save dialog:
// true when written, false when the user cancelled; a failure of either is
// thrown.
Task<bool> export_report_to_xlsx(ReportExportRequest request, PlatformFiles& files, DateTime at);

}  // namespace app
