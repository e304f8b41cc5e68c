// PagedCatalogController: the catalogue lists on the server-paged table
// frame (docs/admin-tables.md): the paging of PagedListController plus the
// selection, the keys with an operation in flight, select-all, deleting one
// row and deleting the selection.
//
// A list derives from it and says how to read a page, all keys, and how to
// delete; its own regions, keys and messages come with the construction.
// No GTK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/admin/paged_list_controller.h"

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
      if (selected_.erase(key) > 0) {
        selected_order_.erase(std::find(selected_order_.begin(), selected_order_.end(), key));
      }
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

  // Selects what the user can see the list hold: with a search, the keys of
  // every row matching it (its pages read through); without one, the keys
  // of the whole catalogue. If that cannot be read, the loaded rows.
  Task<void> select_all_filtered() {
    if (selecting_all_) co_return;
    selecting_all_ = true;
    this->update_table_and_toolbar();
    try {
      std::vector<Key> keys;
      const std::string search = this->search_text();
      if (search.empty()) {
        auto all = list_all_keys();
        keys = co_await std::move(all);
      } else {
        keys = co_await matching_keys(search);
      }
      for (const auto& key : keys) add_selected(key);
      all_selected_ = true;
    } catch (...) {
      for (const auto& item : this->rows()) add_selected(key_of(item));
      this->notices().error(std::current_exception(), this->setup().list_failed_key);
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
  // One row: dropped locally and the total lowered at once.
  Task<bool> delete_one(Key key) {
    begin_busy(key);
    bool ok = false;
    try {
      auto remove = delete_single(key);
      co_await std::move(remove);
      drop_row(key);
      this->notices().info(tr(TrKey(this->setup().deleted_text_key)));
      ok = true;
    } catch (...) {
      this->notices().error(std::current_exception(), this->setup().delete_failed_key);
    }
    end_busy(key);
    co_return ok;
  }

  // The selection in one batch. The notice tells what the server did: its
  // per-item errors, one per line, or its count of deleted rows.
  Task<void> delete_selected() {
    std::vector<Key> keys = keys_to_delete();
    if (keys.empty()) co_return;
    for (const auto& key : keys) busy_.insert(key);
    this->update_table_and_toolbar();
    bool reload = false;
    try {
      auto batch = delete_batch(keys);
      BatchResult result = co_await std::move(batch);
      drop_selection();
      report_batch(result, this->setup().deleted_text_key);
      reload = true;
    } catch (...) {
      this->notices().error(std::current_exception(), this->setup().delete_failed_key);
    }
    for (const auto& key : keys) busy_.erase(key);
    this->update_table_and_toolbar();
    if (reload) co_await this->load();
  }

 protected:
  virtual Key key_of(const Item& item) const = 0;
  virtual Task<std::vector<Key>> list_all_keys() = 0;
  virtual Task<void> delete_single(Key key) = 0;
  virtual Task<BatchResult> delete_batch(std::vector<Key> keys) = 0;
  // What a bulk delete sends: the selection, in the order it was made.
  virtual std::vector<Key> keys_to_delete() const { return selected_order_; }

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
  // Errors one per line when there are any, else the info with the count.
  void report_batch(const BatchResult& result, const std::string& done_key) {
    if (!result.errors.empty()) {
      this->notices().error_text(join_lines(result.errors));
    } else {
      this->notices().info(tr(TrKey(done_key)) + " (" + std::to_string(result.count) + ")");
    }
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
