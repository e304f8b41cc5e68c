// The coloured status of a journal entry as a table cell: the translated
// status in semi-bold, red for cancelled, orange for a reversal, light
// green for an inventory and green otherwise, at `size` pixels.
#pragma once

#include <string>

#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

TableCellText journal_entry_status_label(const std::string& status_key, int size);

}  // namespace app
