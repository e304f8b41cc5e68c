// The controller half of the lists that keep every loaded page in memory
// and narrow it locally (broadcasts, broadcast templates, the
// administrators' inbox, the user's notifications, the support issues): the loaded items in
// server order, the selection by row key, the paging, the local search text
// and the three flags that guard the actions. The filter text never goes to
// the server. The table half is `ControllerFedTableBox`; see
// docs/admin-tables.md.
//
// Only the latest request sets the rows: a load of page 1 makes every
// earlier load and next page stale, and so does its answer once taken (a
// next page asked for before it would follow other rows). A stale answer
// changes nothing, and its failure is not shown.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/page.h"

namespace app {

// What the table box reads and calls without knowing the item type.
class ControllerFedListBase : public MyController {
 public:
  // `on_error` takes the failures that escape the list's own tasks; without
  // one they go to the process-wide handler.
  ControllerFedListBase(AppearanceNotifier& appearance, std::string table_region, std::string toolbar_region,
                        UiScope::ErrorHandler on_error = {})
      : MyController(appearance),
        table_region_(std::move(table_region)),
        toolbar_region_(std::move(toolbar_region)),
        scope_(std::move(on_error)) {}

  void on_theme_changed() override { update({toolbar_region_, table_region_}); }
  // As the table's refresh does.
  void reload_after_change() override { start_load_first(); }

  virtual Work<void> load_first(bool silent = false) = 0;
  virtual Work<void> load_more() = 0;
  // The keys of the rows the list's filters and the search let through.
  virtual std::vector<std::string> filtered_keys() const = 0;
  virtual bool has_item(const std::string& key) const = 0;

  // The view's actions: run in the controller's own scope.
  void start_load_first(bool silent = false) { scope_.spawn(load_first(silent)); }
  void start_load_more() { scope_.spawn(load_more()); }

  // Where the list's operations run (see Work): they end with the controller,
  // never with the dialog or page that started them.
  UiScope& work_scope() noexcept { return scope_; }

  void set_search_query(std::string text) {
    search_ = std::move(text);
    update_table();
  }
  void set_selected(const std::string& key, bool selected) {
    if (selected)
      selected_.insert(key);
    else
      selected_.erase(key);
    update_all();
  }
  // Only the rows shown: selected rows that the filters hide stay as they are.
  void select_all_filtered() {
    for (auto& key : filtered_keys()) selected_.insert(std::move(key));
    update_all();
  }
  void deselect_all_filtered() {
    for (const auto& key : filtered_keys()) selected_.erase(key);
    update_all();
  }

  bool has_selected() const noexcept { return !selected_.empty(); }
  std::size_t selected_count() const noexcept { return selected_.size(); }
  bool is_selected(const std::string& key) const { return selected_.count(key) > 0; }
  const std::set<std::string>& selected_keys() const noexcept { return selected_; }

  bool loading() const noexcept { return loading_; }
  bool loading_more() const noexcept { return loading_more_; }
  // The latest load of page 1 under the current filters failed.
  bool load_failed() const noexcept { return load_failed_; }
  bool busy() const noexcept { return busy_; }
  // Loading, loading more or an action: the screen's controls wait.
  bool any_flag() const noexcept { return loading_ || loading_more_ || busy_; }
  const std::string& search_query() const noexcept { return search_; }
  std::int64_t page() const noexcept { return page_; }
  std::int64_t total() const noexcept { return total_; }
  std::int64_t total_pages() const noexcept { return total_pages_; }
  bool has_more() const noexcept { return page_ < total_pages_; }
  std::int64_t selection_epoch() const noexcept { return selection_epoch_; }
  const std::string& table_region() const noexcept { return table_region_; }
  const std::string& toolbar_region() const noexcept { return toolbar_region_; }

 protected:
  void update_all() { update({table_region_, toolbar_region_}); }
  void update_table() { update({table_region_}); }
  // Drops the selected keys no longer loaded.
  void prune_selection() {
    std::erase_if(selected_, [this](const std::string& key) { return !has_item(key); });
  }
  // Empties the selection and tells the table to drop its own ticks.
  void clear_selection() {
    selected_.clear();
    ++selection_epoch_;
  }
  // An action starts and ends with these, whatever its outcome.
  void begin_action() {
    busy_ = true;
    update_all();
  }
  void end_action() {
    busy_ = false;
    update_all();
  }

  std::set<std::string> selected_;
  bool loading_ = false;
  bool loading_more_ = false;
  bool load_failed_ = false;
  bool busy_ = false;
  std::string search_;
  std::int64_t page_ = 0;
  std::int64_t total_ = 0;
  std::int64_t total_pages_ = 0;
  std::int64_t selection_epoch_ = 0;

 private:
  std::string table_region_;
  std::string toolbar_region_;

 protected:
  UiScope scope_;  // last: dies first
};

template <typename Item>
class ControllerFedList : public ControllerFedListBase {
 public:
  // One page as the list's source answers it.
  using Page = Paginated<Item>;
  using ControllerFedListBase::ControllerFedListBase;

  Work<void> load_first(bool silent = false) override { return as_work(this, run_load_first(this, silent)); }
  Work<void> load_more() override { return as_work(this, run_load_more(this)); }

  const std::vector<Item>& items() const noexcept { return items_; }
  // The items the list's own filters and then the search let through.
  std::vector<Item> filtered_items() const {
    std::vector<Item> out;
    for (const Item& item : items_)
      if (passes_own_filters(item) && matches_search(item, search_)) out.push_back(item);
    return out;
  }
  std::vector<std::string> filtered_keys() const override {
    std::vector<std::string> keys;
    for (const Item& item : filtered_items()) keys.push_back(key_of(item));
    return keys;
  }
  const Item* find_by_key(const std::string& key) const {
    for (const Item& item : items_)
      if (key_of(item) == key) return &item;
    return nullptr;
  }
  bool has_item(const std::string& key) const override { return find_by_key(key) != nullptr; }

  virtual std::string key_of(const Item& item) const = 0;

 protected:
  virtual bool passes_own_filters(const Item&) const { return true; }
  virtual bool matches_search(const Item& item, const std::string& query) const = 0;
  // False: the list's filters let nothing through, so nothing is asked.
  virtual bool can_fetch() const { return true; }
  // What the list's own filters ask the server for. An answer fetched under
  // another value than the current one is dropped: the load of the current
  // filters sets the rows.
  virtual std::string fetch_filter_key() const { return {}; }
  // The rows of an answer still current, before they are taken (`first`:
  // the answer to page 1, which replaces the rows).
  virtual void on_page_arrived(std::vector<Item>& rows, bool first) {
    (void)rows;
    (void)first;
  }
  // After a page's rows have been taken, before the table hears of them.
  virtual void on_rows_taken() {}
  // Awaited after an accepted page, before the flags fall: what the rows
  // need from elsewhere arrives with them.
  virtual Task<void> finish_page(bool first) {
    (void)first;
    return finished();
  }
  // `current`: no newer load started and the load's filters are still the
  // current ones. By default a failed silent load and a stale one show
  // nothing and every other failure is shown.
  virtual void on_load_failed(std::exception_ptr error, bool silent, bool current) {
    if (!silent && current) report_error(error);
  }
  virtual Task<Page> fetch_page(std::int64_t page) = 0;
  // Failures with the fallback "common.unknown_error".
  virtual void report_error(std::exception_ptr error) = 0;

  // A batch over the ticked rows with the action flag up: the call `start`
  // makes runs, `report` shows its answer's per-row errors or the notice of
  // success, the ticks go, `before_reload` runs when set, and the list is
  // read again quietly. A failure is reported and the ticks stay.
  template <typename Result>
  static Task<void> run_batch(ControllerFedList* self, std::function<Task<Result>()> start,
                              std::function<void(const Result&)> report,
                              std::function<Task<void>()> before_reload = {}) {
    self->begin_action();
    try {
      auto call = start();
      const Result result = co_await std::move(call);
      report(result);
      self->clear_selection();
      if (before_reload) {
        auto before = before_reload();
        co_await std::move(before);
      }
      auto reload = self->load_first(true);
      co_await std::move(reload);
    } catch (...) {
      self->report_error(std::current_exception());
    }
    self->end_action();
  }

  std::vector<Item> items_;

 private:
  // Moves on with every load of page 1 and every answer it takes.
  Generation rows_generation_;
  // The latest loud load: the one that lowers the flag.
  Generation::Ticket loud_ticket_ = 0;

  static Task<void> finished() { co_return; }

  static Task<void> run_load_first(ControllerFedList* self, bool silent) {
    const std::string filters = self->fetch_filter_key();
    const Generation::Ticket ticket = self->rows_generation_.next();
    if (!silent) {
      self->loading_ = true;
      self->loud_ticket_ = ticket;
      self->update_all();
    }
    const auto current = [self, &filters, ticket] {
      return self->rows_generation_.is_current(ticket) && filters == self->fetch_filter_key();
    };
    if (!self->can_fetch()) {
      self->load_failed_ = false;
      self->items_.clear();
      self->total_ = 0;
      self->total_pages_ = 0;
      self->page_ = 1;
      self->selected_.clear();
    } else {
      try {
        auto call = self->fetch_page(1);
        Page page = co_await std::move(call);
        if (current()) {
          // A next page asked for from the rows replaced here is stale.
          self->rows_generation_.invalidate();
          self->load_failed_ = false;
          self->on_page_arrived(page.items, true);
          self->items_ = std::move(page.items);
          self->total_ = page.total;
          self->total_pages_ = page.total_pages;
          self->page_ = page.page;
          self->on_rows_taken();
          self->prune_selection();
          auto finish = self->finish_page(true);
          co_await std::move(finish);
        }
      } catch (...) {
        const bool still_current = current();
        if (still_current) self->load_failed_ = true;
        self->on_load_failed(std::current_exception(), silent, still_current);
      }
    }
    // A silent load never raised the flag: the latest loud load lowers it,
    // whether or not its answer was taken.
    if (!silent && self->loud_ticket_ == ticket) self->loading_ = false;
    self->update_all();
  }

  static Task<void> run_load_more(ControllerFedList* self) {
    if (self->loading_ || self->loading_more_ || !self->has_more() || !self->can_fetch()) co_return;
    self->loading_more_ = true;
    self->update_table();
    const std::string filters = self->fetch_filter_key();
    const Generation::Ticket ticket = self->rows_generation_.current();
    const auto current = [self, &filters, ticket] {
      return self->rows_generation_.is_current(ticket) && filters == self->fetch_filter_key();
    };
    try {
      auto call = self->fetch_page(self->page_ + 1);
      Page page = co_await std::move(call);
      if (current()) {
        self->on_page_arrived(page.items, false);
        std::set<std::string> seen;
        for (const Item& item : self->items_) seen.insert(self->key_of(item));
        for (Item& item : page.items)
          if (seen.insert(self->key_of(item)).second) self->items_.push_back(std::move(item));
        self->total_ = page.total;
        self->total_pages_ = page.total_pages;
        self->page_ = page.page;
        self->on_rows_taken();
        auto finish = self->finish_page(false);
        co_await std::move(finish);
      }
    } catch (...) {
      self->on_load_failed(std::current_exception(), false, current());
    }
    self->loading_more_ = false;
    self->update_table();
  }
};

}  // namespace app
