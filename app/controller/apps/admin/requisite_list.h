// The bank accounts and the branches of one organisation as their dialogs
// page them (20 a page, with a search), and the checks and records of their
// form. No GTK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/paging.h"

namespace app {

// One paged list. A load asked for while another runs is not dropped: the
// latest such request runs as soon as the running one has answered, so the
// rows end up matching what the filter shows.
template <typename T>
class RequisitePageList {
 public:
  static constexpr int kPageSize = 20;
  using Lister = std::function<Task<Paginated<T>>(PageQuery query)>;

  RequisitePageList(Lister lister, std::int64_t initial_total, std::function<void()> changed)
      : lister_(std::move(lister)), changed_(std::move(changed)), total_(initial_total) {}

  const std::vector<T>& rows() const noexcept { return rows_; }
  std::int64_t page() const noexcept { return page_; }
  std::int64_t total_pages() const noexcept { return total_pages_; }
  std::int64_t total() const noexcept { return total_; }
  bool loading() const noexcept { return loading_; }
  bool error() const noexcept { return error_; }
  bool loaded() const noexcept { return loaded_; }
  const std::string& search() const noexcept { return search_; }

  // Page 1 with `search`, replacing the rows.
  Task<void> reload(std::string search) { return load(Request{1, std::move(search), true}); }
  // The next page with the current search, appended; nothing on the last page.
  Task<void> next_page() {
    if (page_ >= total_pages_) co_return;
    Request next{static_cast<int>(page_ + 1), search_, false};
    auto run = load(std::move(next));
    co_await std::move(run);
  }

 private:
  struct Request {
    int page = 1;
    std::string search;
    bool replace = true;
  };

  Task<void> load(Request request) {
    if (loading_) {
      // A next page asked for while a reload runs would belong to the old rows.
      if (request.replace || !pending_) pending_ = std::move(request);
      co_return;
    }
    std::optional<Request> current = std::move(request);
    while (current) {
      co_await run(std::move(*current));
      current = std::exchange(pending_, std::nullopt);
      if (current && !current->replace && current->page != page_ + 1) current.reset();
    }
  }

  Task<void> run(Request request) {
    loading_ = true;
    error_ = false;
    search_ = request.search;
    if (request.replace) rows_ = {};
    notify();
    try {
      PageQuery query;
      query.page = request.page;
      query.limit = kPageSize;
      if (!request.search.empty()) query.search = request.search;
      auto list = lister_(std::move(query));
      Paginated<T> answer = co_await std::move(list);
      if (request.replace) {
        rows_ = std::move(answer.items);
      } else {
        std::vector<T> next = rows_;
        next.insert(next.end(), answer.items.begin(), answer.items.end());
        rows_ = std::move(next);
      }
      page_ = answer.page;
      total_pages_ = answer.total_pages;
      total_ = answer.total;
    } catch (...) {
      error_ = true;
    }
    loading_ = false;
    loaded_ = true;
    notify();
  }

  void notify() {
    if (changed_) changed_();
  }

  Lister lister_;
  std::function<void()> changed_;
  std::vector<T> rows_;
  std::int64_t page_ = 1;
  std::int64_t total_pages_ = 1;
  std::int64_t total_ = 0;
  bool loading_ = false;
  bool error_ = false;
  bool loaded_ = false;
  std::string search_;
  std::optional<Request> pending_;
};

enum class RequisiteKind { bank_account, branch };

// One field of the form, in order.
struct RequisiteField {
  std::string
      name;  // "settlement_account", "bank_name", "bik", "correspondent_account", "kpp", "address_full"
  std::string caption_key;  // shown with " *" when required
  bool required = false;
  bool digits_only = false;
  int max_length = 0;  // 0: no limit
  // The record's key: read-only in edit mode, since the server finds the
  // record by it.
  bool read_only = false;
};

std::vector<RequisiteField> requisite_form_fields(RequisiteKind kind, bool editing);

// The translation key that refuses the typed values (by field name), or
// none when they may be saved.
std::optional<std::string> check_requisite_entry(
    RequisiteKind kind, bool editing, const std::vector<std::pair<std::string, std::string>>& values);

OrgBankAccount bank_account_from(const std::vector<std::pair<std::string, std::string>>& values);
OrgBranch branch_from(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace app
