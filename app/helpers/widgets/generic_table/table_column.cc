/*
 * Builds the check-box column's description; its width stays at 80 since resizing is off.
 */
#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

TableColumn TableColumn::check_column(std::string field) {
  TableColumn column;
  column.field = std::move(field);
  column.width = 80;
  column.min_width = 80;
  column.row_check = true;
  column.resizable = false;
  return column;
}

}  // namespace app
