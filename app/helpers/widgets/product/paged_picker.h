// The paged picker dialogs' content (products, units): a filter that
// searches 400 ms after the last keystroke, a list paged 20 rows at a time
// from the caller's listing (the next page when the list is scrolled within
// 100 px of its end, one request at a time), a counter of visible and total
// rows, and an optional "add" above "cancel". A listing that reports its own
// failure answers an empty page, and the picker shows "no data"; one that
// throws passes its failure on untold: the picker keeps what it has and says
// the search failed, with a retry, at the list's end. A search typed while a page is
// loading is sent at once; the earlier answer, when it comes late, is
// dropped.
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
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/paging.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class PagedPickerBase : public Gtk::Box {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kRowHeight = 72;
  static constexpr Clock::Duration kQuiet = std::chrono::milliseconds(400);

  Gtk::Entry& filter() { return filter_; }
  Gtk::ListBox& list() { return list_; }
  bool loading() const { return loading_; }
  bool loaded_once() const { return loaded_once_; }
  // The last load failed: its notice and retry end the list.
  bool failed() const { return failed_; }
  int page() const { return page_; }
  int total_pages() const { return total_pages_; }
  std::string counter_text() const { return counter_.get_text(); }
  void clear_filter();
  void pick(std::size_t index);
  // Loads the next page when the list is scrolled near its end.
  void scrolled();
  FormPrimaryButton* add_button() { return add_; }

 protected:
  struct Counters {
    std::int64_t page = 1;
    std::int64_t total = 0;
    std::int64_t total_pages = 1;
  };

  // `on_add`: none offers no "add".
  PagedPickerBase(DialogCloser dialog, Clock* clock, std::function<void()> on_add);
  ~PagedPickerBase() override;

  // The first page; called once the derived content is complete.
  void start();
  // Stops the running work; the derived destructor calls it first.
  void stop() { scope_.cancel_all(); }
  void reload_first_page();
  const DialogCloser& dialog() const { return dialog_; }
  UiScope& scope() { return scope_; }
  const std::string& query() const { return query_; }

  virtual std::size_t count() const = 0;
  virtual void clear_items() = 0;
  // Appends one page of rows and answers its counters; none (nothing
  // appended) when a later search has started meanwhile.
  virtual Task<std::optional<Counters>> fetch(int page, std::optional<std::string> search) = 0;
  // Whether the load of `pass` is still the latest.
  bool current(Generation::Ticket pass) const noexcept { return passes_.is_current(pass); }
  Generation::Ticket pass() const noexcept { return passes_.current(); }
  virtual Gtk::Widget* build_row(std::size_t index) = 0;
  virtual void picked(std::size_t index) = 0;

 private:
  static Task<void> load_page(PagedPickerBase* self, int page, std::string search, bool reset);
  void on_changed();
  void show_state();
  void update_counter();

  DialogCloser dialog_;
  Clock& clock_;
  std::unique_ptr<TimerHandle> debounce_;
  int page_ = 1;
  int total_pages_ = 1;
  std::int64_t total_ = 0;
  bool loading_ = false;
  bool loaded_once_ = false;
  bool failed_ = false;
  int failed_page_ = 1;
  Generation passes_;  // moved on by every first-page load
  std::string query_;
  bool clearing_ = false;
  Gtk::Box filter_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Entry filter_;
  Gtk::Spinner spinner_;
  Gtk::Button clear_;
  Gtk::Label counter_;
  Gtk::ScrolledWindow scroller_;
  Gtk::ListBox list_;
  FormPrimaryButton* add_ = nullptr;
  UiScope scope_;  // last: dies first
};

// A picker over a listing of `Item`s.
template <typename Item>
class PagedListPicker : public PagedPickerBase {
 public:
  using Listing =
      std::function<Task<PaginatedWithLimit<Item>>(int page, int limit, std::optional<std::string> search)>;

  const std::vector<Item>& items() const { return items_; }

 protected:
  PagedListPicker(DialogCloser dialog, Clock* clock, Listing listing, std::function<void()> on_add)
      : PagedPickerBase(std::move(dialog), clock, std::move(on_add)), listing_(std::move(listing)) {}

  std::size_t count() const override { return items_.size(); }
  void clear_items() override { items_.clear(); }
  Task<std::optional<Counters>> fetch(int page, std::optional<std::string> search) override {
    const Generation::Ticket asked_in = this->pass();
    auto call = listing_(page, kPageSize, std::move(search));
    PaginatedWithLimit<Item> answer = co_await std::move(call);
    if (!this->current(asked_in)) co_return std::nullopt;
    for (auto& item : answer.items) items_.push_back(std::move(item));
    co_return Counters{answer.page, answer.total, answer.total_pages};
  }

 private:
  Listing listing_;
  std::vector<Item> items_;
};

// A list row: an icon, a bold title and an optional muted subtitle, 72 high.
Gtk::Widget* paged_picker_row(const char* icon, const std::string& title, const std::string& subtitle);

}  // namespace app
