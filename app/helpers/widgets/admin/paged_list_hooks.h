// The server-paged table frame's hooks bound to a PagedListController (or a
// catalogue controller derived from it): the page fetch with its rows
// mapped by `row`, the loaded rows, the counters, the two one-shot requests
// and the search; a failed fetch is shown with `failed_key` as fallback.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"

namespace app {

namespace detail {
template <typename C, typename Item>
Task<TableFetchPage> fetch_mapped_rows(C* controller, bool reset, std::function<TableRow(const Item&)> row) {
  auto fetch = controller->fetch_page_for_scroll(reset);
  auto page = co_await std::move(fetch);
  TableFetchPage out;
  out.is_last = page.is_last;
  for (const auto& item : page.items) out.rows.push_back(row(item));
  co_return out;
}
}  // namespace detail

template <typename C, typename Item>
ServerPagedTableHooks paged_list_hooks(C& c, std::function<TableRow(const Item&)> row,
                                       std::string failed_key) {
  ServerPagedTableHooks h;
  h.fetch = [&c, row](bool reset) { return detail::fetch_mapped_rows<C, Item>(&c, reset, row); };
  h.rows = [&c, row] {
    std::vector<TableRow> rows;
    for (const auto& item : c.rows()) rows.push_back(row(item));
    return rows;
  };
  h.total = [&c] { return c.total(); };
  h.more_pages = [&c] { return c.more_pages(); };
  h.take_grid_reset = [&c] { return c.take_grid_reset_request(); };
  h.take_row_sync = [&c] { return c.take_row_sync_request(); };
  h.apply_search = [&c](std::string text) { c.reset_search_state(std::move(text)); };
  h.fetch_failed = [failed_key](std::exception_ptr error) { catalog_notices().error(error, failed_key); };
  return h;
}

}  // namespace app
