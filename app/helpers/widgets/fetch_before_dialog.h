// A record read before its dialog opens: a row that fetches the server's
// current copy first. While the read runs the row shows it is busy (a band
// with a ring over it, the busy pointer over the window), and Escape or a
// click anywhere gives the wait up: the answer then opens nothing, so a
// dialog the user has left behind never appears later. The click that gives
// up still acts: a menu entry clicked meanwhile opens its screen at once.
//
//   auto read = fetch_before_dialog<Record>(table_row_place(table, id), controller.load(id));
//   std::optional<Record> record = co_await std::move(read);
//   if (!record) co_return;  // given up
#pragma once

#include <gdkmm/rectangle.h>
#include <gdkmm/window.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/overlay.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/core/async/task.h"
#include "app/helpers/widgets/tracked.h"

namespace app {

class GenericTable;

// Where the work was asked for: a widget and, when it is a part of it (a
// table's row), that part in the widget's coordinates.
struct BusyPlace {
  Gtk::Widget* anchor = nullptr;
  std::optional<Gdk::Rectangle> area;
};

// The row of `key` in the table (the whole table when it shows no such row).
BusyPlace table_row_place(GenericTable& table, const std::string& key);
// The row of `key` in the first table below `root` that shows one (all of
// `root` when none does).
BusyPlace row_place_below(Gtk::Widget& root, const std::string& key);

// The busy row, and the watch for Escape and clicks while it lives.
class FetchWait {
 public:
  explicit FetchWait(BusyPlace place);
  ~FetchWait();
  FetchWait(const FetchWait&) = delete;
  FetchWait& operator=(const FetchWait&) = delete;

  bool given_up() const noexcept { return given_up_; }
  void give_up();
  // The band shown over the row while waiting (for tests).
  Gtk::Widget* band() const { return band_.get(); }

 private:
  void take_down();

  Tracked<Gtk::Overlay> overlay_;
  std::unique_ptr<Gtk::EventBox> band_;
  Glib::RefPtr<Gtk::GestureMultiPress> press_;
  Glib::RefPtr<Gdk::Window> busy_window_;
  sigc::connection later_;
  sigc::connection escape_;
  bool given_up_ = false;
};

namespace detail {

template <typename T>
Task<std::optional<T>> wait_for_record(std::unique_ptr<FetchWait> wait, Task<T> read) {
  std::optional<T> record;
  std::exception_ptr failed;
  try {
    T got = co_await std::move(read);
    record = std::move(got);
  } catch (...) {
    failed = std::current_exception();
  }
  const bool given_up = wait->given_up();
  wait.reset();
  if (given_up) co_return std::nullopt;
  if (failed) std::rethrow_exception(failed);
  co_return record;
}

}  // namespace detail

// The read's record, or none when the user gave the wait up; a failed read
// throws unless it was given up. T is named at the call (the read may be
// any work that converts to a Task<T>).
template <typename T>
Task<std::optional<T>> fetch_before_dialog(BusyPlace place, std::type_identity_t<Task<T>> read) {
  return detail::wait_for_record<T>(std::make_unique<FetchWait>(place), std::move(read));
}

}  // namespace app
