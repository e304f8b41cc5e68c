// Column widths kept in the preferences through LocalStorage.
#pragma once

#include "app/helpers/widgets/generic_table/column_widths.h"

namespace app {

class LocalStorage;

class LocalStorageColumnWidths : public ColumnWidthStore {
 public:
  explicit LocalStorageColumnWidths(LocalStorage& storage) : storage_(storage) {}

  // Before the store is opened nothing is read (the columns keep their own
  // widths) and a write fails with NotInitializedError.
  std::map<std::string, double> get_column_widths(const std::string& table_id) const override;
  void set_column_widths(const std::string& table_id, std::map<std::string, double> widths) override;

 private:
  LocalStorage& storage_;
};

}  // namespace app
