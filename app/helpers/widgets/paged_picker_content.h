// The body of the paged pick-one dialogs (a workspace product, a unit of the
// service-wide catalogue): a filter field that searches 400 ms after the
// last keystroke, with a progress mark, a clear button and the counter
// "rows in view / total"; the list of the caller's rows, 20 a page, the next
// page read when the list is scrolled near its end; a button row below.
//
// Only the answer to the latest search is shown: a search typed while a
// page is still loading is sent at once, and an answer that comes for an
// earlier search (or for a page of one) is dropped.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

// One row: what it shows and what picking it does.
struct PagedPickerRow {
  std::string icon;
  std::string title;     // server text, shown as it is
  std::string subtitle;  // may be empty
  std::function<void(DialogCloser)> pick;
};

struct PagedPickerPage {
  std::vector<PagedPickerRow> rows;
  std::int64_t page = 1;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
};

struct PagedPickerOptions {
  // One page of `limit` rows (search none when the field is blank). A
  // failure shows nothing here: the rows and counters stay.
  std::function<Task<PagedPickerPage>(int page, int limit, std::optional<std::string> search)> load;
  double list_height = 360;
  double button_width = 200;
  Clock* clock = nullptr;  // default: the system clock
};

// One page of a caller's listing (items, page, total, total pages) as
// picker rows, each made by `row` from its item.
template <typename Page, typename RowOf>
Task<PagedPickerPage> picker_rows(Task<Page> call, RowOf row) {
  Page answer = co_await std::move(call);
  PagedPickerPage out{{}, answer.page, answer.total, answer.total_pages};
  for (const auto& item : answer.items) out.rows.push_back(row(item));
  co_return out;
}

class PagedPickerContent : public Gtk::Box {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kRowHeight = 72;
  static constexpr Clock::Duration kQuiet = std::chrono::milliseconds(400);

  PagedPickerContent(DialogCloser dialog, PagedPickerOptions options);
  ~PagedPickerContent() override;

  Gtk::Entry& filter() { return filter_; }
  Gtk::ListBox& list() { return list_; }
  std::size_t row_count() const { return rows_.size(); }
  const PagedPickerRow& row(std::size_t index) const { return rows_.at(index); }
  bool loading() const { return loading_; }
  bool loaded_once() const { return loaded_once_; }
  int page() const { return page_; }
  int total_pages() const { return total_pages_; }
  std::string counter_text() const { return counter_.get_text(); }
  void clear_filter();
  void pick(std::size_t index);
  // Loads the next page when the list is scrolled near its end.
  void scrolled();
  // Page 1 again with the current search.
  void reload();

 protected:
  DialogCloser& dialog() { return dialog_; }
  // The row of buttons under the list (the cancel button is in it).
  Gtk::Box& buttons() { return *buttons_; }
  UiScope& scope() { return scope_; }

 private:
  static Task<void> load_page(PagedPickerContent* self, int page, std::string search, bool reset);
  void on_changed();
  void show_state();
  void update_counter();

  DialogCloser dialog_;
  PagedPickerOptions options_;
  Clock& clock_;
  std::unique_ptr<TimerHandle> debounce_;
  std::vector<PagedPickerRow> rows_;
  int page_ = 1;
  int total_pages_ = 1;
  std::int64_t total_ = 0;
  bool loading_ = false;
  bool loaded_once_ = false;
  std::uint64_t generation_ = 0;
  std::string query_;
  bool clearing_ = false;
  Gtk::Box filter_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Entry filter_;
  Gtk::Spinner spinner_;
  Gtk::Button clear_;
  Gtk::Label counter_;
  Gtk::ScrolledWindow scroller_;
  Gtk::ListBox list_;
  Gtk::Box* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace app
