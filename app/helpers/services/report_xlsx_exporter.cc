/*
 * Builds an .xlsx report and hands its bytes to the save dialog. export_report_to_xlsx first fixes
 * all texts in a ReportSheet, then lets a blocking job write the workbook to a temporary file and
 * read it back, and finally passes the bytes to files.save. The writer sets column widths
 * estimated from the texts and then fills the sheet from top to bottom, since it keeps just one
 * row in memory. Failures in building the workbook are raised as ReportExportError where the code
 * checks for them.
 */
#include "app/helpers/services/report_xlsx_exporter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/files/safe_file_name.h"

namespace app {
namespace {

// Bold text runs wider than regular text, so header widths are scaled by this.
constexpr double kHeaderBoldFactor = 1.1;
constexpr double kPadding = 2;
// The widest column Excel accepts, in character units.
constexpr double kMaxWidth = 255;
// A cell holds at most this many characters.
constexpr std::size_t kMaxCellChars = 32767;

// Characters East Asian scripts draw two columns wide.
bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x1F300;
}

// The width of the longest line of a UTF-8 text, in character cells.
std::size_t text_width(std::string_view text) {
  // `line` counts the current line and `best` keeps the longest finished one. A text with lines of
  // 2 and 5 narrow characters gives 5.
  std::size_t best = 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '\n') {
        best = std::max(best, line);
        line = 0;
      } else if (b >= 0x20) {
        // Control characters other than the line break take no width.
        ++line;
      }
      ++i;
      continue;
    }
    // Two-byte characters (Cyrillic among them) are never wide: only longer
    // sequences are decoded.
    const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (len >= 3) {
      // The lead byte keeps its low 3 or 4 bits and each following byte adds 6. E6 BC A2 gives
      // 0x6, 0x1BC, then 0x6F22, which counts as two columns. The loop bound stops at the end of a
      // truncated text.
      char32_t c = len == 4 ? b & 0x07 : b & 0x0F;
      for (int k = 1; k < len && i + k < text.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      line += wide(c) ? 2 : 1;
    } else {
      ++line;
    }
    i += static_cast<std::size_t>(len);
  }
  // The last line has no break after it, so it is compared here.
  return std::max(best, line);
}

// At most kMaxCellChars characters, cut at a character boundary.
std::string_view cell_text(std::string_view text) {
  // A character takes at least one byte, so a text this short in bytes cannot exceed the limit in
  // characters.
  if (text.size() <= kMaxCellChars) return text;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes are not counted. The cut therefore falls on the first byte of the
    // character after the last permitted one and splits none.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == kMaxCellChars) return text.substr(0, i);
  }
  return text;
}

// Closes the workbook when an exception leaves the writer early, which releases the library's
// memory. The normal path clears `book` first.
struct WorkbookCloser {
  lxw_workbook* book = nullptr;
  ~WorkbookCloser() {
    if (book) workbook_close(book);
  }
};

// Removal uses the error_code form because a destructor may run while another exception is in
// flight.
struct RemoveFile {
  std::filesystem::path path;
  ~RemoveFile() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
  }
};

void check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw ReportExportError(std::string(what) + ": " + lxw_strerror(error));
  }
}

}  // namespace

// Returns one entry more than there are headers: index 0 is the number column and header c is at c
// + 1. A column without any text stays empty and keeps the default width. sheet.rows must not be
// null.
std::vector<std::optional<double>> report_column_widths(const ReportSheet& sheet) {
  const std::size_t n = sheet.headers.size();
  std::vector<std::size_t> widest(n + 1, 0);
  std::vector<bool> used(n + 1, false);
  const auto take = [&](std::size_t column, std::string_view text, double factor = 1) {
    if (text.empty()) return;
    used[column] = true;
    // Adding 0.5 before truncation rounds to the nearest cell. A header 10 wide gives 1.1 * 10 +
    // 0.5 = 11.5, so 11, and padding later makes it 13.
    widest[column] = std::max(widest[column], static_cast<std::size_t>(factor * text_width(text) + 0.5));
  };
  // The title, time and info rows span the table when it has columns; a
  // merged cell tells nothing about one column's width.
  if (n == 0) {
    take(0, sheet.title);
    take(0, sheet.generated_line);
    for (const auto& line : sheet.info_lines) take(0, line);
  }
  take(0, sheet.number_title, kHeaderBoldFactor);
  for (std::size_t c = 0; c < n; ++c) take(c + 1, sheet.headers[c], kHeaderBoldFactor);
  const ReportRows& rows = *sheet.rows;
  // The highest row number has the most digits, so it stands for the whole number column: 120 rows
  // need 3 cells.
  if (!rows.empty()) take(0, std::to_string(rows.size()));
  for (const auto& row : rows) {
    // Cells beyond the last header are ignored, here and when the rows are written.
    const std::size_t cells = std::min(row.size(), n);
    for (std::size_t c = 0; c < cells; ++c) take(c + 1, row[c]);
  }
  std::vector<std::optional<double>> out(n + 1);
  for (std::size_t c = 0; c <= n; ++c) {
    if (used[c]) out[c] = std::min(kMaxWidth, static_cast<double>(widest[c]) + kPadding);
  }
  return out;
}

void write_report_workbook(const ReportSheet& sheet, const std::filesystem::path& file,
                           const std::filesystem::path& scratch_dir) {
  const std::string scratch = scratch_dir.string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // tmpdir points into `scratch`, which is declared before the closer and so outlives the
  // workbook.
  options.tmpdir = const_cast<char*>(scratch.c_str());
  WorkbookCloser closer{workbook_new_opt(file.c_str(), &options)};
  if (!closer.book) throw ReportExportError("cannot create the workbook");
  lxw_workbook* book = closer.book;
  // A sheet name the format refuses (too long, or with []:*?/\) falls back
  // to the default name.
  lxw_worksheet* ws = nullptr;
  if (workbook_validate_sheet_name(book, sheet.sheet_name.c_str()) == LXW_NO_ERROR) {
    ws = workbook_add_worksheet(book, sheet.sheet_name.c_str());
  }
  if (!ws) ws = workbook_add_worksheet(book, nullptr);
  if (!ws) throw ReportExportError("cannot add the sheet");

  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_font_size(title, 14);
  lxw_format* italic = workbook_add_format(book);
  format_set_italic(italic);
  lxw_format* header = workbook_add_format(book);
  format_set_bold(header);
  format_set_bg_color(header, 0xE8E8E8);
  format_set_align(header, LXW_ALIGN_CENTER);

  const auto n = static_cast<lxw_col_t>(sheet.headers.size());
  const auto widths = report_column_widths(sheet);
  for (lxw_col_t c = 0; c < widths.size(); ++c) {
    if (widths[c]) check(worksheet_set_column(ws, c, c, *widths[c], nullptr), "column width");
  }

  // Next row to write, counted from 0. With two info lines, the title to the last info line take
  // rows 0 to 3, row 4 stays empty, the header is row 5 and the data starts at row 6.
  lxw_row_t row = 0;
  // Rows are written strictly in order: the sheet keeps one row in memory.
  const auto line = [&](std::string_view text, lxw_format* format) {
    // The library wants a terminated C string, which a string_view does not promise, hence the
    // copy.
    const std::string value(cell_text(text));
    // One column needs no merge (and the writer refuses a one-cell range).
    if (n > 1) {
      check(worksheet_merge_range(ws, row, 0, row, n - 1, value.c_str(), format), "merged row");
    } else {
      check(worksheet_write_string(ws, row, 0, value.c_str(), format), "line");
    }
    ++row;
  };
  line(sheet.title, title);
  line(sheet.generated_line, italic);
  for (const auto& info : sheet.info_lines) line(info, nullptr);
  ++row;  // one empty row above the table
  check(worksheet_write_string(ws, row, 0, sheet.number_title.c_str(), header), "header");
  for (lxw_col_t c = 0; c < n; ++c) {
    const std::string value(cell_text(sheet.headers[c]));
    check(worksheet_write_string(ws, row, c + 1, value.c_str(), header), "header");
  }
  ++row;
  std::string value;
  const ReportRows& rows = *sheet.rows;
  for (std::size_t r = 0; r < rows.size(); ++r, ++row) {
    // Row numbers start at 1 and are written as text, like the other cells.
    value = std::to_string(r + 1);
    check(worksheet_write_string(ws, row, 0, value.c_str(), nullptr), "row");
    const auto cells = std::min<std::size_t>(rows[r].size(), n);
    for (std::size_t c = 0; c < cells; ++c) {
      const std::string& text = rows[r][c];
      if (text.empty()) continue;
      // Compares bytes, so a text that passes this test may still fit; cell_text decides by
      // characters. Shorter texts are written without a copy.
      if (text.size() > kMaxCellChars) {
        value.assign(cell_text(text));
        check(worksheet_write_string(ws, row, static_cast<lxw_col_t>(c + 1), value.c_str(), nullptr), "cell");
      } else {
        check(worksheet_write_string(ws, row, static_cast<lxw_col_t>(c + 1), text.c_str(), nullptr), "cell");
      }
    }
  }
  // workbook_close frees the workbook even when it fails, so the closer must let go first or it
  // would be closed twice.
  closer.book = nullptr;
  // The file is assembled at this point, so a full disk, for instance, can surface here and not at
  // the earlier writes.
  check(workbook_close(book), "saving the workbook");
}

std::filesystem::path report_scratch_dir() {
  return std::filesystem::path(g_get_user_cache_dir()) / "quenlo" / "reports";
}

// The library writes to a named file, so the bytes take a detour through a temporary one in
// scratch_dir, which is created if needed.
std::vector<std::uint8_t> report_workbook_bytes(const ReportSheet& sheet,
                                                const std::filesystem::path& scratch_dir) {
  std::error_code made;
  std::filesystem::create_directories(scratch_dir, made);
  if (made) throw ReportExportError("cannot create " + scratch_dir.string() + ": " + made.message());
  std::string name = (scratch_dir / "report-XXXXXX.xlsx").string();
  // Replaces the XXXXXX in `name` itself, so the string holds the real path afterwards. Mode 0600
  // limits the file to its owner.
  const int fd = g_mkstemp_full(name.data(), O_RDWR, 0600);
  if (fd < 0) throw ReportExportError("cannot create a temporary file in " + scratch_dir.string());
  // From here on the file is removed on return and on exceptions alike.
  RemoveFile temporary{name};
  // The descriptor served to reserve the name; the workbook is opened by path.
  close(fd);
  write_report_workbook(sheet, temporary.path, scratch_dir);
  std::ifstream in(temporary.path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ReportExportError("cannot read the workbook back");
  return bytes;
}

// Works byte by byte, which leaves UTF-8 intact because the replaced characters are all ASCII.
// "Q1/Q2: sales" becomes "Q1_Q2_ sales". Text that is empty or just spaces becomes "report".
std::string report_safe_file_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
      case '\r':
      case '\n':
      case '\t':
        out.push_back('_');
        break;
      default:
        out.push_back(c);
    }
  }
  const auto first = out.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "report";
  out = out.substr(first, out.find_last_not_of(" \t\r\n\f\v") - first + 1);
  return safe_file_base_name(out, "report");
}

// Uses local time with zero-padded fields, month 3 and day 5 giving "0305", so names with the same
// base sort by time.
std::string report_file_name(std::string_view base, const DateTime& at) {
  const CivilTime t = civil_time(at.to_local());
  return fmt::format("{}_{}{:02}{:02}_{:02}{:02}{:02}.xlsx", report_safe_file_name(base), t.year, t.month,
                     t.day, t.hour, t.minute, t.second);
}

std::string report_timestamp_text(const DateTime& at) {
  const CivilTime t = civil_time(at.to_local());
  return fmt::format("{:02}.{:02}.{} {:02}:{:02}:{:02}", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

ReportSheet report_sheet(const ReportExportRequest& request, const DateTime& at) {
  ReportSheet sheet;
  sheet.sheet_name = tr("rpt_sheet_name");
  sheet.title = request.title;
  sheet.generated_line = tr("rpt_generated_at", {{"ts", report_timestamp_text(at)}});
  sheet.info_lines = request.info_lines;
  sheet.number_title = tr("rpt_col_num");
  sheet.headers = request.headers;
  // The rows are shared, not copied. A null pointer is replaced by an empty table because the
  // width and writing code dereference it unchecked.
  sheet.rows = request.rows ? request.rows : std::make_shared<const ReportRows>();
  return sheet;
}

Task<bool> export_report_to_xlsx(ReportExportRequest request, PlatformFiles& files, DateTime at) {
  // Translated texts are looked up before the job starts, so the job needs just the finished sheet
  // and the directory. The same `at` goes into the sheet and the file name, so the two agree.
  auto sheet = std::make_shared<const ReportSheet>(report_sheet(request, at));
  std::function<std::vector<std::uint8_t>()> work = [sheet, dir = report_scratch_dir()] {
    return report_workbook_bytes(*sheet, dir);
  };
  auto build = run_blocking<std::vector<std::uint8_t>>(std::move(work));
  std::vector<std::uint8_t> bytes = co_await std::move(build);
  if (!files.save) throw ReportExportError("no save dialog");
  auto save =
      files.save(report_file_name(request.file_base_name, at), tr("rpt_save_dialog_title"), std::move(bytes));
  const bool saved = co_await std::move(save);
  co_return saved;
}

}  // namespace app
