// XLSX packages read through the ZIP container.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/helpers/utils/office/ooxml_reader.h"
#include "fuzz/office/sheet_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto sheets = app::office::xlsx_sheets(std::span(data, size), {});
    fuzz::check_sheets(sheets);
  } catch (const app::OfficePreviewException&) {
    // A member that cannot be inflated is a reported failure, not a fault.
  }
  return 0;
}
