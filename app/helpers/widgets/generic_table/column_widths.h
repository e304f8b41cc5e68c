// Column widths that survive restarts, one stored map per table id, and the
// insets that give the first column its wider left edge.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

// Where the widths live: the preferences entry "table_column_widths_" and
// the table id, a JSON object from column field to width. LocalStorage has
// this shape; tests give their own.
class ColumnWidthStore {
 public:
  virtual ~ColumnWidthStore() = default;
  // An empty map when nothing usable is stored.
  virtual std::map<std::string, double> get_column_widths(const std::string& table_id) const = 0;
  // Replaces the whole entry; started, not awaited.
  virtual void set_column_widths(const std::string& table_id, std::map<std::string, double> widths) = 0;
};

// Every column whose field has a stored width takes it as stored, unless it
// is below the column's minimum or not a finite number. Answers the fields
// that took one.
std::set<std::string> apply_saved_column_widths(std::vector<TableColumn>& columns,
                                                const std::map<std::string, double>& saved);

// The first column's title and cells get a left inset of 12 and a right one
// of 4, every other column 4 on both sides; a padding is replaced only when
// absent or narrower on the left than wanted.
void apply_first_column_inset(std::vector<TableColumn>& columns);

// Field to current width, for every column.
std::map<std::string, double> column_widths_of(const std::vector<TableColumn>& columns);

// Same count and the same field at every position.
bool same_column_fields(const std::vector<TableColumn>& a, const std::vector<TableColumn>& b);

}  // namespace app
