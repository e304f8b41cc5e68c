// What every sheet a reader gives must hold, whatever the input: at most
// kMaxRows rows of at most kMaxColumns cells. A broken invariant aborts, so
// libFuzzer reports it as a crash (a return value other than 0 is ignored).
#pragma once

#include <vector>

#include "app/helpers/utils/office/office_sheet.h"

namespace fuzz {

inline void check_sheets(const std::vector<app::OfficeSheetPreview>& sheets) {
  for (const auto& sheet : sheets) {
    if (sheet.rows.size() > static_cast<std::size_t>(app::office::kMaxRows)) __builtin_trap();
    for (const auto& row : sheet.rows) {
      if (row.size() > static_cast<std::size_t>(app::office::kMaxColumns)) __builtin_trap();
    }
  }
}

}  // namespace fuzz
