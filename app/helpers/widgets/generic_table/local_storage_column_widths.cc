#include "app/helpers/widgets/generic_table/local_storage_column_widths.h"

#include "app/helpers/services/storage/local_storage.h"

namespace app {

std::map<std::string, double> LocalStorageColumnWidths::get_column_widths(const std::string& table_id) const {
  if (!storage_.initialized()) return {};
  return storage_.get_column_widths(table_id);
}

void LocalStorageColumnWidths::set_column_widths(const std::string& table_id,
                                                 std::map<std::string, double> widths) {
  if (!storage_.initialized()) throw NotInitializedError();
  // The change is made at once and its write started; nobody waits for it.
  Task<bool> written = storage_.set_column_widths(table_id, std::move(widths));
  (void)written;
}

}  // namespace app
