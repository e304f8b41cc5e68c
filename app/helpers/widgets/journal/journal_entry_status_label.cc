/*
 * Maps a journal status key to a finished table cell, one chain of comparisons choosing the
 * translated text and its colour together.
 */
#include "app/helpers/widgets/journal/journal_entry_status_label.h"

#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

TableCellText journal_entry_status_label(const std::string& key, int size) {
  TableCellText cell;
  cell.weight = 600;
  cell.size = size;
  if (key == "cancelled") {
    cell.text = tr("admin_journal_status_cancelled");
    cell.color = TableColor::hex(0xE53935);
  } else if (key == "storno") {
    cell.text = tr("admin_journal_status_storno");
    cell.color = TableColor::hex(0xFB8C00);
  } else if (key == "inventory") {
    cell.text = tr("admin_journal_status_inventory");
    cell.color = TableColor::hex(0x8BC34A);
  } else {
    // Any key not matched above, an empty one included, is shown as active.
    cell.text = tr("admin_journal_status_active");
    cell.color = TableColor::hex(0x43A047);
  }
  return cell;
}

}  // namespace app
