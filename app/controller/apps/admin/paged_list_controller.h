// PagedListController: what every list on the server-paged table frame
// keeps (docs/admin-tables.md): the rows paged from the server with the
// current search, the counters of the last answer, the loading mark and the
// two one-shot requests the table box consumes. The catalogue lists add
// selection and deletion on top (PagedCatalogController); read-only lists
// such as the workspace members use it as it is.
//
// A list derives from it and says how to read one page; its regions and
// messages come with the construction. No GTK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/my_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/page.h"
#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

// The regions and the texts of one list.
struct CatalogSetup {
  std::string table_region;
  std::string toolbar_region;
  std::string dialogs_region;         // empty when the list opens no dialog of its own
  std::string list_failed_key;        // fallback of a failed listing
  std::string select_all_failed_key;  // of a failed select-all; empty: list_failed_key
  std::string delete_failed_key;      // fallback of a failed delete
  std::string deleted_text_key;       // the info after a delete
  // How a batch on the selection tells the server's answer.
  BatchTelling batch;
  // Select-all takes the rows loaded so far; the server is not asked.
  bool select_all_loaded = false;
  // Deleting one row reads the list again from page 1 instead of dropping
  // the row, takes its key out of the selection and shows no notice.
  bool delete_one_refetches = false;
  // The change a delete is (work.h `changes`), naming it; null: not marked.
  const char* delete_change = nullptr;
  // The same for a create, a save and an import, where the list's
  // controller offers them.
  const char* create_change = nullptr;
  const char* save_change = nullptr;
  const char* import_change = nullptr;
};

// One answer of the server's listing.
template <typename Item>
struct CatalogPage {
  std::vector<Item> items;
  std::int64_t page = 1;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
};

template <typename Item>
class PagedListController : public MyController {
 public:
  // What a scroll fetch added, and whether the last page has been reached.
  struct ScrollPage {
    std::vector<Item> items;
    bool is_last = true;
  };

  PagedListController(AppearanceNotifier& appearance, CatalogSetup setup, CatalogNotices notices)
      : MyController(appearance), setup_(std::move(setup)), notices_(std::move(notices)) {}

  void on_close() override {
    scope_.cancel_all();
    MyController::on_close();
  }
  void on_theme_changed() override { update_table_and_toolbar(); }
  // As the header's reload does; a list whose reload reads more says so.
  void reload_after_change() override { run_detached(*this, load()); }

  const CatalogSetup& setup() const noexcept { return setup_; }

  // --- state -------------------------------------------------------------
  // The rows loaded so far, in server order; every change is a new list.
  const std::vector<Item>& rows() const noexcept { return rows_; }
  bool loading() const noexcept { return loading_; }
  std::int64_t page() const noexcept { return page_; }
  std::int64_t total() const noexcept { return total_; }
  std::int64_t total_pages() const noexcept { return total_pages_; }
  bool more_pages() const noexcept { return page_ < total_pages_; }
  const std::string& search_text() const noexcept { return search_; }

  bool row_sync_requested() const noexcept { return row_sync_; }
  bool grid_reset_requested() const noexcept { return grid_reset_; }
  bool take_row_sync_request() { return std::exchange(row_sync_, false); }
  bool take_grid_reset_request() { return std::exchange(grid_reset_, false); }
  void request_row_sync() { row_sync_ = true; }

  // Where the list's operations run (see Work): they end with the controller,
  // never with the dialog or page that started them.
  UiScope& work_scope() noexcept { return scope_; }

  // --- paging ------------------------------------------------------------
  // The header's reload: page 1 with the current search; the selection stays.
  // A later reload, search or start-over makes its answer stale: it then
  // changes nothing (not even a failure is shown).
  Work<void> load() {
    loading_ = true;
    clear_rows();
    const Generation::Ticket ticket = rows_generation_.current();
    load_ticket_ = ticket;
    update({setup_.table_region, setup_.dialogs_region});
    std::exception_ptr failure;
    std::optional<CatalogPage<Item>> answer;
    try {
      auto list = list_page(1, search_or_none());
      answer = co_await std::move(list);
    } catch (...) {
      failure = std::current_exception();
    }
    if (load_ticket_ == ticket) loading_ = false;
    if (!rows_generation_.is_current(ticket)) {
      update_table_and_toolbar();
      co_return;
    }
    if (answer) {
      take_counters(*answer);
      rows_ = std::move(answer->items);
    } else {
      notices_.error(failure, setup_.list_failed_key);
      clear_rows();
    }
    row_sync_ = true;
    update_table_and_toolbar();
  }

  // The grid's page fetch; failures reach the table box. A page asked for
  // before the rows started over (a new search, a reload) is dropped: it
  // neither joins the rows nor moves the counters.
  Work<ScrollPage> fetch_page_for_scroll(bool reset) {
    Generation::Ticket ticket = rows_generation_.current();
    if (reset) {
      clear_rows();
      ticket = rows_generation_.current();
      co_await on_start_over();
      if (!rows_generation_.is_current(ticket)) co_return ScrollPage{{}, page_ >= total_pages_};
    }
    const std::int64_t before = page_;
    auto list = list_page(static_cast<int>(before + 1), search_or_none());
    CatalogPage<Item> answer = co_await std::move(list);
    if (!rows_generation_.is_current(ticket)) co_return ScrollPage{{}, page_ >= total_pages_};
    take_counters(answer);
    std::vector<Item> merged = before == 0 ? std::vector<Item>{} : rows_;
    std::vector<Item> added = not_loaded(merged, std::move(answer.items));
    merged.insert(merged.end(), added.begin(), added.end());
    rows_ = std::move(merged);
    update({setup_.toolbar_region});
    co_return ScrollPage{std::move(added), page_ >= total_pages_};
  }

  // The filter's new text: counters and rows start over.
  virtual void reset_search_state(std::string text) {
    search_ = std::move(text);
    search_generation_.invalidate();
    clear_rows();
  }

 protected:
  virtual Task<CatalogPage<Item>> list_page(int page, std::optional<std::string> search) = 0;
  // Before the grid's first page of a pass (nothing by default).
  virtual Task<void> on_start_over() { co_return; }
  // What of a scroll page is new to the loaded rows (a list keyed by more
  // than its position drops the rows repeated by a list that shifted).
  virtual std::vector<Item> not_loaded(const std::vector<Item>& /*loaded*/, std::vector<Item> page) const {
    return page;
  }

  const CatalogNotices& notices() const noexcept { return notices_; }
  void request_grid_reset() { grid_reset_ = true; }
  void set_rows(std::vector<Item> rows) {
    rows_ = std::move(rows);
    row_sync_ = true;
  }
  void set_total(std::int64_t total) { total_ = std::max<std::int64_t>(0, total); }
  // Rows and counters start over (no rebuild); pages asked for before
  // are stale from now on.
  void clear_rows() {
    rows_generation_.invalidate();
    page_ = 0;
    total_ = 0;
    total_pages_ = 0;
    rows_ = {};
  }
  // Moves on with every new search text: what was read for an earlier
  // search (the keys of a select-all) is stale.
  const Generation& search_generation() const noexcept { return search_generation_; }
  std::optional<std::string> search_or_none() const {
    return search_.empty() ? std::nullopt : std::optional<std::string>(search_);
  }
  void update_table() { update({setup_.table_region, setup_.dialogs_region}); }
  void update_table_and_toolbar() {
    update({setup_.table_region, setup_.toolbar_region, setup_.dialogs_region});
  }

 private:
  void take_counters(const CatalogPage<Item>& answer) {
    page_ = answer.page;
    total_ = answer.total;
    total_pages_ = answer.total_pages;
  }

  CatalogSetup setup_;
  CatalogNotices notices_;
  std::vector<Item> rows_;
  bool loading_ = false;
  std::int64_t page_ = 0;
  std::int64_t total_ = 0;
  std::int64_t total_pages_ = 0;
  std::string search_;
  Generation rows_generation_;
  Generation::Ticket load_ticket_ = 0;
  Generation search_generation_;
  bool row_sync_ = false;
  bool grid_reset_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
