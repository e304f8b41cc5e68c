// PagedCatalogController: the state every administrators' catalogue list
// keeps for the server-paged table frame (docs/admin-tables.md): the rows
// paged from the server with the current search, the counters of the last
// answer, the selection, the keys with an operation in flight and the two
// one-shot requests the table box consumes. It also runs what the catalogue
// lists share: select-all, deleting one row and deleting the selection.
//
// A list derives from it and says how to read a page, all keys, and how to
// delete; its own regions, keys and messages come with the construction.
// No GTK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/my_controller.h"
#include "app/core/async/held_task.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/page.h"
#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

// The regions and the texts of one catalogue list.
struct CatalogSetup {
  std::string table_region;
  std::string toolbar_region;
  std::string dialogs_region;
  std::string list_failed_key;    // fallback of a failed listing
  std::string delete_failed_key;  // fallback of a failed delete
  std::string deleted_text_key;   // the info after a delete
};

// One answer of the server's listing.
template <typename Item>
struct CatalogPage {
  std::vector<Item> items;
  std::int64_t page = 1;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
};

template <typename Item, typename Key>
class PagedCatalogController : public MyController {
 public:
  // What a scroll fetch added, and whether the last page has been reached.
  struct ScrollPage {
    std::vector<Item> items;
    bool is_last = true;
  };

  PagedCatalogController(AppearanceNotifier& appearance, CatalogSetup setup, CatalogNotices notices)
      : MyController(appearance), setup_(std::move(setup)), notices_(std::move(notices)) {}

  void on_close() override {
    scope_.cancel_all();
    MyController::on_close();
  }
  void on_theme_changed() override { update_table_and_toolbar(); }

  // --- state -------------------------------------------------------------
  // The rows loaded so far, in server order; every change is a new list.
  const std::vector<Item>& rows() const noexcept { return rows_; }
  bool loading() const noexcept { return loading_; }
  std::int64_t page() const noexcept { return page_; }
  std::int64_t total() const noexcept { return total_; }
  std::int64_t total_pages() const noexcept { return total_pages_; }
  bool more_pages() const noexcept { return page_ < total_pages_; }
  const std::string& search_text() const noexcept { return search_; }
  bool selecting_all() const noexcept { return selecting_all_; }
  bool all_selected() const noexcept { return all_selected_; }

  bool is_busy(const Key& key) const { return busy_.count(key) > 0; }
  bool any_busy() const noexcept { return !busy_.empty(); }
  bool is_selected(const Key& key) const { return selected_.count(key) > 0; }
  std::size_t selected_count() const noexcept { return selected_order_.size(); }
  // In the order they were selected.
  const std::vector<Key>& selected_keys() const noexcept { return selected_order_; }
  const Item* find(const Key& key) const {
    for (const auto& item : rows_) {
      if (key_of(item) == key) return &item;
    }
    return nullptr;
  }

  bool row_sync_requested() const noexcept { return row_sync_; }
  bool grid_reset_requested() const noexcept { return grid_reset_; }
  bool take_row_sync_request() { return std::exchange(row_sync_, false); }
  bool take_grid_reset_request() { return std::exchange(grid_reset_, false); }
  void request_row_sync() { row_sync_ = true; }

  // Runs a view action in the controller's scope.
  void spawn(Task<void> task) { scope_.spawn(std::move(task)); }

  // Runs `work` in the controller's own scope and lets the caller await its
  // result: a dialog closed while it waits does not cut the operation short,
  // so its busy marks are always undone.
  template <typename T>
  Task<T> held(Task<T> work) {
    return held_in(scope_, std::move(work));
  }

  // --- paging ------------------------------------------------------------
  // The header's reload: page 1 with the current search; the selection stays.
  Task<void> load() {
    loading_ = true;
    clear_rows();
    update({setup_.table_region, setup_.dialogs_region});
    try {
      auto list = list_page(1, search_or_none());
      CatalogPage<Item> answer = co_await std::move(list);
      take_counters(answer);
      rows_ = std::move(answer.items);
    } catch (...) {
      notices_.error(std::current_exception(), setup_.list_failed_key);
      clear_rows();
    }
    loading_ = false;
    row_sync_ = true;
    update_table_and_toolbar();
  }

  // The grid's page fetch; failures reach the table box.
  Task<ScrollPage> fetch_page_for_scroll(bool reset) {
    if (reset) {
      clear_rows();
      co_await on_start_over();
    }
    const std::int64_t before = page_;
    auto list = list_page(static_cast<int>(before + 1), search_or_none());
    CatalogPage<Item> answer = co_await std::move(list);
    take_counters(answer);
    std::vector<Item> merged = before == 0 ? std::vector<Item>{} : rows_;
    // A list that shifted between two requests repeats rows: each key once.
    std::set<Key> seen;
    for (const auto& item : merged) seen.insert(key_of(item));
    std::vector<Item> added;
    for (auto& item : answer.items) {
      if (seen.insert(key_of(item)).second) added.push_back(std::move(item));
    }
    merged.insert(merged.end(), added.begin(), added.end());
    rows_ = std::move(merged);
    update({setup_.toolbar_region});
    co_return ScrollPage{std::move(added), page_ >= total_pages_};
  }

  // The filter's new text: counters and rows start over; the selection
  // stays, but it is no longer "everything".
  void reset_search_state(std::string text) {
    search_ = std::move(text);
    clear_rows();
    all_selected_ = false;
  }

  // --- selection ---------------------------------------------------------
  void set_selected(const Key& key, bool selected) {
    if (selected) {
      add_selected(key);
    } else {
      if (selected_.erase(key) > 0) {
        selected_order_.erase(std::find(selected_order_.begin(), selected_order_.end(), key));
      }
      all_selected_ = false;
    }
    update_table_and_toolbar();
  }
  void deselect_all_filtered() {
    drop_selection();
    update_table_and_toolbar();
  }
  void clear_selection() {
    if (selected_order_.empty() && !all_selected_) return;
    drop_selection();
    update_table_and_toolbar();
  }

  // Selects the rows loaded so far (the lists whose select-all does not
  // ask the server).
  void select_loaded() {
    for (const auto& item : rows_) add_selected(key_of(item));
    update_table_and_toolbar();
  }

  // Selects what the user can see the list hold: with a search, the keys of
  // every row matching it (its pages read through); without one, the keys
  // of the whole catalogue. If that cannot be read, the loaded rows.
  Task<void> select_all_filtered() {
    if (selecting_all_) co_return;
    selecting_all_ = true;
    update_table_and_toolbar();
    try {
      std::vector<Key> keys;
      if (search_.empty()) {
        auto all = list_all_keys();
        keys = co_await std::move(all);
      } else {
        auto matching = list_matching_keys(search_);
        keys = co_await std::move(matching);
      }
      for (const auto& key : keys) add_selected(key);
      all_selected_ = true;
    } catch (...) {
      for (const auto& item : rows_) add_selected(key_of(item));
      notices_.error(std::current_exception(), setup_.list_failed_key);
    }
    selecting_all_ = false;
    update_table_and_toolbar();
  }

  // --- busy keys ---------------------------------------------------------
  void begin_busy(const Key& key) {
    busy_.insert(key);
    update_table_and_toolbar();
  }
  void end_busy(const Key& key) {
    busy_.erase(key);
    update_table_and_toolbar();
  }

  // --- deleting ----------------------------------------------------------
  // One row: dropped locally, from the selection too, and the total
  // lowered at once.
  Task<bool> delete_one(Key key) {
    std::function<Task<void>()> send = [this, key] { return delete_single(key); };
    auto run = remove_one(key, std::move(send), setup_.deleted_text_key, setup_.delete_failed_key);
    co_return co_await std::move(run);
  }

  // The selection in one batch. The notice tells what the server did: its
  // per-item errors, one per line, or its count of deleted rows.
  Task<void> delete_selected() {
    std::function<Task<BatchResult>(std::vector<Key>)> send = [this](std::vector<Key> keys) {
      return delete_batch(std::move(keys));
    };
    auto run = run_on_selection(std::move(send), setup_.deleted_text_key, setup_.delete_failed_key);
    co_await std::move(run);
  }

 protected:
  virtual Key key_of(const Item& item) const = 0;
  virtual Task<CatalogPage<Item>> list_page(int page, std::optional<std::string> search) = 0;
  virtual Task<std::vector<Key>> list_all_keys() = 0;
  virtual Task<void> delete_single(Key key) = 0;
  virtual Task<BatchResult> delete_batch(std::vector<Key> keys) = 0;

  // Before the grid's first page of a pass (nothing by default).
  virtual Task<void> on_start_over() { co_return; }

  // The keys of every row matching `search`; by default its pages read
  // through. A list whose server answers matching keys at once overrides it.
  virtual Task<std::vector<Key>> list_matching_keys(std::string search) {
    return matching_keys(std::move(search));
  }

  // One row removed by `send`: dropped locally and the total lowered at once.
  Task<bool> remove_one(Key key, std::function<Task<void>()> send, std::string done_key,
                        std::string failed_key) {
    begin_busy(key);
    bool ok = false;
    try {
      auto remove = send();
      co_await std::move(remove);
      std::vector<Item> kept;
      for (const auto& item : rows_) {
        if (!(key_of(item) == key)) kept.push_back(item);
      }
      rows_ = std::move(kept);
      total_ = std::max<std::int64_t>(0, total_ - 1);
      if (selected_.erase(key) > 0) {
        selected_order_.erase(std::find(selected_order_.begin(), selected_order_.end(), key));
      }
      row_sync_ = true;
      notices_.info(tr(TrKey(done_key)));
      ok = true;
    } catch (...) {
      notices_.error(std::current_exception(), failed_key);
    }
    end_busy(key);
    co_return ok;
  }

  // `send` applied to the selection in one batch, every key busy meanwhile;
  // on success the selection is dropped, the server's answer reported and
  // the list reloaded, on failure the selection stays for a retry.
  Task<void> run_on_selection(std::function<Task<BatchResult>(std::vector<Key>)> send, std::string done_key,
                              std::string failed_key) {
    std::vector<Key> keys = selected_order_;
    if (keys.empty()) co_return;
    for (const auto& key : keys) busy_.insert(key);
    update_table_and_toolbar();
    bool reload = false;
    try {
      auto batch = send(keys);
      BatchResult result = co_await std::move(batch);
      drop_selection();
      report_batch(result, done_key);
      reload = true;
    } catch (...) {
      notices_.error(std::current_exception(), failed_key);
    }
    for (const auto& key : keys) busy_.erase(key);
    update_table_and_toolbar();
    if (reload) co_await load();
  }

  const CatalogSetup& setup() const noexcept { return setup_; }
  const CatalogNotices& notices() const noexcept { return notices_; }
  void request_grid_reset() { grid_reset_ = true; }
  void set_total(std::int64_t total) { total_ = std::max<std::int64_t>(0, total); }
  void set_rows(std::vector<Item> rows) {
    rows_ = std::move(rows);
    row_sync_ = true;
  }
  // Every loaded row with `key` replaced by `item`.
  void replace_row(const Key& key, const Item& item) {
    std::vector<Item> next = rows_;
    for (auto& row : next) {
      if (key_of(row) == key) row = item;
    }
    set_rows(std::move(next));
  }
  void update_table() { update({setup_.table_region, setup_.dialogs_region}); }
  void update_table_and_toolbar() {
    update({setup_.table_region, setup_.toolbar_region, setup_.dialogs_region});
  }
  // Errors one per line when there are any, else the info with the count.
  void report_batch(const BatchResult& result, const std::string& done_key) {
    if (!result.errors.empty()) {
      notices_.error_text(join_lines(result.errors));
    } else {
      notices_.info(tr(TrKey(done_key)) + " (" + std::to_string(result.count) + ")");
    }
  }

 private:
  std::optional<std::string> search_or_none() const {
    return search_.empty() ? std::nullopt : std::optional<std::string>(search_);
  }
  void clear_rows() {
    page_ = 0;
    total_ = 0;
    total_pages_ = 0;
    rows_ = {};
  }
  void take_counters(const CatalogPage<Item>& answer) {
    page_ = answer.page;
    total_ = answer.total;
    total_pages_ = answer.total_pages;
  }
  void add_selected(const Key& key) {
    if (selected_.insert(key).second) selected_order_.push_back(key);
  }
  void drop_selection() {
    selected_.clear();
    selected_order_.clear();
    all_selected_ = false;
  }
  Task<std::vector<Key>> matching_keys(std::string search) {
    std::vector<Key> keys;
    for (int page = 1;; ++page) {
      auto list = list_page(page, search);
      CatalogPage<Item> answer = co_await std::move(list);
      for (const auto& item : answer.items) keys.push_back(key_of(item));
      if (answer.items.empty() || page >= answer.total_pages) break;
    }
    co_return keys;
  }

  CatalogSetup setup_;
  CatalogNotices notices_;
  std::vector<Item> rows_;
  bool loading_ = false;
  std::set<Key> busy_;
  std::set<Key> selected_;
  std::vector<Key> selected_order_;
  std::int64_t page_ = 0;
  std::int64_t total_ = 0;
  std::int64_t total_pages_ = 0;
  std::string search_;
  bool row_sync_ = false;
  bool grid_reset_ = false;
  bool selecting_all_ = false;
  bool all_selected_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace app
