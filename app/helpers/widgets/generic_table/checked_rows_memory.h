// The table's memory of checked rows: checked copies of rows by row key, in
// the order they were first checked. It lets a checked row stay visible at
// the top while the caller's filter or paging no longer supplies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/helpers/widgets/generic_table/table_row.h"

namespace app {

// Rows in display order; `pinned` keeps alive the remembered copies that
// `rows` points into.
struct TableDisplayRows {
  std::vector<TableRowRef> rows;
  std::vector<std::shared_ptr<const TableRow>> pinned;
};

class CheckedRowsMemory {
 public:
  struct Entry {
    std::string key;
    std::shared_ptr<const TableRow> row;  // checked copy
  };

  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool contains(const std::string& key) const { return index_.count(key) != 0; }
  // In the order the rows were first checked.
  const std::list<Entry>& entries() const noexcept { return entries_; }
  // Rises with every change.
  std::uint64_t version() const noexcept { return version_; }

  // Stores a checked copy under `key`; a key already remembered keeps its
  // place and takes the new copy.
  void remember(const std::string& key, const TableRow& row);
  void forget(const std::string& key);
  void clear();

  // Rows that arrive checked are remembered, rows that arrive unchecked are
  // forgotten; rows that do not arrive keep their state.
  void take_incoming(std::span<const TableRowRef> rows);
  void take_incoming(const std::vector<TableRow>& rows);

  // With `checked_rows_first` and anything remembered: every remembered row
  // (checked), then the incoming rows whose key is not remembered. Otherwise
  // the incoming rows unchanged.
  TableDisplayRows rows_for_display(std::vector<TableRowRef> incoming, bool checked_rows_first) const;

 private:
  void take_one(const TableRow& row, bool checked, std::string& key);

  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::uint64_t version_ = 0;
};

}  // namespace app
