// PagedCatalogController: the catalogue lists on the server-paged table
// frame (docs/admin-tables.md): the paging of PagedListController plus the
// selection, the keys with an operation in flight, select-all, deleting one
// row and deleting the selection. How each of these behaves where the lists
// differ (select-all, a single delete, the notice of a batch) comes with the
// list's CatalogSetup.
//
// A list derives from it and says how to read a page, all keys, and how to
// delete; its own regions, keys and messages come with the construction.
// No GTK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/admin/paged_list_controller.h"
#include "app/core/async/work.h"

namespace app {

template <typename Item, typename Key>
class PagedCatalogController : public PagedListController<Item> {
  using Base = PagedListController<Item>;

 public:
  PagedCatalogController(AppearanceNotifier& appearance, CatalogSetup setup, CatalogNotices notices)
      : Base(appearance, std::move(setup), std::move(notices)) {}

  bool selecting_all() const noexcept { return selecting_all_; }
  bool all_selected() const noexcept { return all_selected_; }

  bool is_busy(const Key& key) const { return busy_.count(key) > 0; }
  bool any_busy() const noexcept { return !busy_.empty(); }
  bool is_selected(const Key& key) const { return selected_.count(key) > 0; }
  std::size_t selected_count() const noexcept { return selected_order_.size(); }
  // In the order they were selected.
  const std::vector<Key>& selected_keys() const noexcept { return selected_order_; }
  const Item* find(const Key& key) const {
    for (const auto& item : this->rows()) {
      if (key_of(item) == key) return &item;
    }
    return nullptr;
  }

  // The selection stays, but it is no longer "everything".
  void reset_search_state(std::string text) override {
    Base::reset_search_state(std::move(text));
    all_selected_ = false;
  }

  // --- selection ---------------------------------------------------------
  void set_selected(const Key& key, bool selected) {
    if (selected) {
      add_selected(key);
    } else {
      forget_selected(key);
      all_selected_ = false;
    }
    this->update_table_and_toolbar();
  }
  void deselect_all_filtered() {
    drop_selection();
    this->update_table_and_toolbar();
  }
  void clear_selection() {
    if (selected_order_.empty() && !all_selected_) return;
    drop_selection();
    this->update_table_and_toolbar();
  }

  // Selects the rows loaded so far (the lists whose select-all does not
  // ask the server).
  void select_loaded() {
    for (const auto& item : this->rows()) add_selected(key_of(item));
    this->update_table_and_toolbar();
  }

  // Selects what the user can see the list hold: with a search, the keys of
  // every row matching it (its pages read through); without one, the keys
  // of the whole catalogue. If that cannot be read, the loaded rows.
  Work<void> select_all_filtered() {
    if (this->setup().select_all_loaded) {
      select_loaded();
      co_return;
    }
    if (selecting_all_) co_return;
    selecting_all_ = true;
    this->update_table_and_toolbar();
    const Generation::Ticket ticket = this->search_generation().current();
    try {
      std::vector<Key> keys;
      const std::string search = this->search_text();
      if (search.empty()) {
        auto all = list_all_keys();
        keys = co_await std::move(all);
      } else {
        auto matching = list_matching_keys(search);
        keys = co_await std::move(matching);
      }
      // Keys of a search the user has since left would select rows they
      // cannot see.
      if (this->search_generation().is_current(ticket)) {
        for (const auto& key : keys) add_selected(key);
        all_selected_ = true;
      }
    } catch (...) {
      if (this->search_generation().is_current(ticket)) {
        for (const auto& item : this->rows()) add_selected(key_of(item));
        const CatalogSetup& config = this->setup();
        this->notices().error(std::current_exception(), config.select_all_failed_key.empty()
                                                            ? config.list_failed_key
                                                            : config.select_all_failed_key);
      }
    }
    selecting_all_ = false;
    this->update_table_and_toolbar();
  }

  // --- busy keys ---------------------------------------------------------
  void begin_busy(const Key& key) {
    busy_.insert(key);
    this->update_table_and_toolbar();
  }
  void end_busy(const Key& key) {
    busy_.erase(key);
    this->update_table_and_toolbar();
  }

  // --- deleting ----------------------------------------------------------
  // One row (remove_one).
  Work<bool> delete_one(Key key) {
    if (this->setup().delete_change) co_await changes(this->setup().delete_change);
    std::function<Task<void>()> send = [this, key] { return delete_single(key); };
    auto run =
        remove_one(key, std::move(send), this->setup().deleted_text_key, this->setup().delete_failed_key);
    co_return co_await std::move(run);
  }

  // The selection (delete_selection) in one batch, told as the list's
  // setup says.
  Work<void> delete_selected() {
    if (this->setup().delete_change) co_await changes(this->setup().delete_change);
    std::function<Task<BatchResult>(std::vector<Key>)> send = [this](std::vector<Key> keys) {
      return delete_batch(std::move(keys));
    };
    auto run = run_on_selection(std::move(send), this->setup().deleted_text_key,
                                this->setup().delete_failed_key, delete_selection());
    co_await std::move(run);
  }

 protected:
  virtual Key key_of(const Item& item) const = 0;
  // The keys of the whole list; a list whose select-all takes the loaded
  // rows (select_all_loaded) is never asked.
  virtual Task<std::vector<Key>> list_all_keys() = 0;
  virtual Task<void> delete_single(Key key) = 0;
  virtual Task<BatchResult> delete_batch(std::vector<Key> keys) = 0;

  // The keys of every row matching `search`; by default its pages read
  // through. A list whose server answers matching keys at once overrides it.
  virtual Task<std::vector<Key>> list_matching_keys(std::string search) {
    return matching_keys(std::move(search));
  }
  // The keys a delete of the selection sends: by default the whole
  // selection, in the order it was made.
  virtual std::vector<Key> delete_selection() const { return selected_order_; }

  // A scroll page never adds a key that is already loaded.
  std::vector<Item> not_loaded(const std::vector<Item>& loaded, std::vector<Item> page) const override {
    std::set<Key> seen;
    for (const auto& item : loaded) seen.insert(key_of(item));
    std::vector<Item> added;
    for (auto& item : page) {
      if (seen.insert(key_of(item)).second) added.push_back(std::move(item));
    }
    return added;
  }

  // One row removed by `send`: dropped locally, the total lowered at once
  // and the done text told; the selection stays as it is. A list that reads
  // itself again (delete_one_refetches) asks for page 1 instead, takes the
  // key out of the selection and tells nothing but a failure.
  Task<bool> remove_one(Key key, std::function<Task<void>()> send, std::string done_key,
                        std::string failed_key) {
    begin_busy(key);
    bool ok = false;
    try {
      auto remove = send();
      co_await std::move(remove);
      if (this->setup().delete_one_refetches) {
        forget_selected(key);
        this->request_grid_reset();
        this->clear_rows();
      } else {
        drop_row(key);
        this->notices().info(tr(TrKey(done_key)));
      }
      ok = true;
    } catch (...) {
      this->notices().error(std::current_exception(), failed_key);
    }
    end_busy(key);
    co_return ok;
  }

  // `send` applied to `keys` (by default the selection) in one batch, every
  // key busy meanwhile; on an answer the selection is dropped, the answer
  // told as the setup's `batch` says and the list reloaded, on failure the
  // selection stays for a retry. True when the server answered.
  Task<bool> run_on_selection(std::function<Task<BatchResult>(std::vector<Key>)> send, std::string done_key,
                              std::string failed_key, std::optional<std::vector<Key>> only = std::nullopt) {
    std::vector<Key> keys = only ? std::move(*only) : selected_order_;
    if (keys.empty()) co_return false;
    for (const auto& key : keys) busy_.insert(key);
    this->update_table_and_toolbar();
    bool reload = false;
    try {
      auto batch = send(keys);
      BatchResult result = co_await std::move(batch);
      drop_selection();
      report_catalog_batch(this->notices(), result, done_key, keys.size(), this->setup().batch);
      reload = true;
    } catch (...) {
      this->notices().error(std::current_exception(), failed_key);
    }
    for (const auto& key : keys) busy_.erase(key);
    this->update_table_and_toolbar();
    if (reload) co_await this->load();
    co_return reload;
  }

  // One row's operation, the row busy meanwhile; on success the list is
  // fetched again. Failures only are reported.
  Task<bool> run_on_key(Key key, std::function<Task<std::string>(Key)> send, std::string failed_key) {
    begin_busy(key);
    bool ok = false;
    try {
      auto call = send(key);
      std::string message = co_await std::move(call);
      (void)message;
      this->request_grid_reset();
      this->update_table();
      ok = true;
    } catch (...) {
      this->notices().error(std::current_exception(), failed_key);
    }
    end_busy(key);
    co_return ok;
  }

  // `send` applied to `keys` in one batch, each busy meanwhile. An answer
  // takes them out of the selection, fetches the list again and is told as
  // the setup's `batch` says (with "catalog_batch_done" for what was done);
  // one that lists per-item errors is no success. A failed call keeps the
  // selection.
  Task<bool> run_batch_on(std::vector<Key> keys, std::function<Task<BatchResult>(std::vector<Key>)> send,
                          std::string failed_key) {
    for (const auto& key : keys) busy_.insert(key);
    this->update_table_and_toolbar();
    bool ok = false;
    try {
      auto call = send(keys);
      BatchResult result = co_await std::move(call);
      for (const auto& key : keys) forget_selected(key);
      all_selected_ = false;
      this->request_grid_reset();
      ok = batch_failures(result).empty();
      report_catalog_batch(this->notices(), result, "catalog_batch_done", keys.size(), this->setup().batch);
    } catch (...) {
      this->notices().error(std::current_exception(), failed_key);
    }
    for (const auto& key : keys) busy_.erase(key);
    this->update_table_and_toolbar();
    co_return ok;
  }

  // Every loaded row with `key` replaced by `item`.
  void replace_row(const Key& key, const Item& item) {
    std::vector<Item> next = this->rows();
    for (auto& row : next) {
      if (key_of(row) == key) row = item;
    }
    this->set_rows(std::move(next));
  }
  // The loaded rows with `key` dropped and the total lowered by one.
  void drop_row(const Key& key) {
    std::vector<Item> kept;
    for (const auto& item : this->rows()) {
      if (!(key_of(item) == key)) kept.push_back(item);
    }
    this->set_rows(std::move(kept));
    this->set_total(std::max<std::int64_t>(0, this->total() - 1));
  }
  // The keys of every row the search lists, its pages read through ("" for
  // the whole list).
  Task<std::vector<Key>> matching_keys(std::string search) {
    std::vector<Key> keys;
    for (int page = 1;; ++page) {
      auto list = this->list_page(page, search);
      CatalogPage<Item> answer = co_await std::move(list);
      for (const auto& item : answer.items) keys.push_back(key_of(item));
      if (answer.items.empty() || page >= answer.total_pages) break;
    }
    co_return keys;
  }

 private:
  void add_selected(const Key& key) {
    if (selected_.insert(key).second) selected_order_.push_back(key);
  }
  void forget_selected(const Key& key) {
    if (selected_.erase(key) > 0)
      selected_order_.erase(std::find(selected_order_.begin(), selected_order_.end(), key));
  }
  void drop_selection() {
    selected_.clear();
    selected_order_.clear();
    all_selected_ = false;
  }

  std::set<Key> busy_;
  std::set<Key> selected_;
  std::vector<Key> selected_order_;
  bool selecting_all_ = false;
  bool all_selected_ = false;
};

}  // namespace app
