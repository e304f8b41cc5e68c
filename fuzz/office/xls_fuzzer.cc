// XLS workbooks: OLE2 containers and bare BIFF8 streams.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/helpers/utils/office/office_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto sheets = app::office::xls_sheets(std::span(data, size), {});
  std::size_t cells = 0;
  for (const auto& sheet : sheets)
    for (const auto& row : sheet.rows) cells += row.size();
  return cells > 200 * 30 * sheets.size() ? -1 : 0;
}
