// Paging shared by the catalogue families: a page record that also keeps
// the page size, and the optional paging arguments of the scoped listings
// (an organisation's branches and bank accounts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A page of a listing whose callers read the page size as well.
template <typename T>
struct PaginatedWithLimit {
  std::vector<T> items;
  std::int64_t page = 1;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
  bool operator==(const PaginatedWithLimit&) const = default;
};

// What a caller may leave out of a scoped listing; the request then
// carries page 1, 20 rows and no search.
struct PageQuery {
  std::optional<int> page;
  std::optional<int> limit;
  std::optional<std::string> search;
  bool operator==(const PageQuery&) const = default;
};

}  // namespace app
