// The table-frame hooks and the check-all handling of any controller built
// on PagedCatalogController (docs/admin-tables.md): its paging, counters,
// one-shot requests and search reset, with `row` turning its items into
// grid rows. Shared by the catalogue tables and the other server-paged lists
// that keep their state in such a controller (the stock journal).
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"

namespace app {

// The paging and the one-shot requests of a catalogue controller, with
// `row` mapping its items.
template <typename C, typename Item>
Task<TableFetchPage> fetch_rows(C* controller, bool reset, TableRow (*row)(const C&, const Item&)) {
  auto fetch = controller->fetch_page_for_scroll(reset);
  auto page = co_await std::move(fetch);
  TableFetchPage out;
  out.is_last = page.is_last;
  for (const auto& item : page.items) out.rows.push_back(row(*controller, item));
  co_return out;
}

template <typename C, typename Item>
ServerPagedTableHooks catalog_hooks(C& c, TableRow (*row)(const C&, const Item&), std::string failed_key) {
  ServerPagedTableHooks h;
  h.fetch = [&c, row](bool reset) { return fetch_rows<C, Item>(&c, reset, row); };
  h.rows = [&c, row] {
    std::vector<TableRow> rows;
    for (const auto& item : c.rows()) rows.push_back(row(c, item));
    return rows;
  };
  h.total = [&c] { return c.total(); };
  h.more_pages = [&c] { return c.more_pages(); };
  h.take_grid_reset = [&c] { return c.take_grid_reset_request(); };
  h.take_row_sync = [&c] { return c.take_row_sync_request(); };
  h.apply_search = [&c](std::string text) { c.reset_search_state(std::move(text)); };
  h.fetch_failed = [failed_key](std::exception_ptr error) {
    auto notices = catalog_notices();
    notices.error(error, failed_key);
  };
  return h;
}

template <typename C>
void check_all_rows(C& c, bool checked) {
  if (checked) {
    run_detached(c, c.select_all_filtered());
  } else {
    c.deselect_all_filtered();
  }
}

}  // namespace app
