// Page records and batch results, shared by every family.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// A page of a listing: the items in the server's order and the counters its
// callers read. Families whose replies carry other counters define records
// of their own.
template <typename T>
struct Paginated {
  std::vector<T> items;
  std::int64_t total = 0;
  std::int64_t page = 1;
  std::int64_t total_pages = 1;
  bool operator==(const Paginated&) const = default;
};

// What a batch operation did: the number of rows the server changed and one
// error text per item that failed, in the server's order. Every batch result
// carries both up to its caller, so partial success can be reported.
struct BatchResult {
  std::int64_t count = 0;
  std::vector<std::string> errors;
  bool operator==(const BatchResult&) const = default;
};

}  // namespace app
