// The BIFF8 records of an XLS workbook stream: sheet names, the shared
// string table and the four kinds of value cells a preview shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/helpers/utils/office/office_sheet.h"

namespace app::office {

// Sheets of a BIFF8 stream. The truncation flag is the workbook's: a cell
// past row 200 or column 30 of any sheet flags every sheet.
std::vector<OfficeSheetPreview> biff_sheets(std::span<const std::uint8_t> stream,
                                            const OfficeReadLimits& limits);

// The shared string table of the SST record starting at `record_start`
// (at most 5000 strings). `resume` receives the end of the last record read,
// where the record walk goes on.
std::vector<std::string> biff_string_table(std::span<const std::uint8_t> stream, std::size_t record_start,
                                           std::size_t& resume);

// The number an RK value holds.
double rk_value(std::uint32_t rk);

}  // namespace app::office
