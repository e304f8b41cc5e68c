// XLS workbooks: OLE2 containers and bare BIFF8 streams.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/helpers/utils/office/office_preview.h"
#include "fuzz/office/sheet_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto sheets = app::office::xls_sheets(std::span(data, size), {});
  fuzz::check_sheets(sheets);
  return 0;
}
