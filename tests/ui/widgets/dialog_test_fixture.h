// A window with the application's root overlay (page, modal layer, notices)
// for the dialog tests, and the collection of dialog results.
#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/view/app_overlay.h"
#include "tests/support/main_loop.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

template <typename T>
struct DialogResult {
  bool done = false;
  std::optional<T> value;
};

template <typename T>
app::Task<void> collect(app::Task<std::optional<T>> task, DialogResult<T>* out) {
  out->value = co_await std::move(task);
  out->done = true;
}

inline app::Task<void> collect_void(app::Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

// Every widget of type T below `root`, depth first.
template <typename T>
void find_all(Gtk::Widget& root, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(&root)) out.push_back(t);
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : c->get_children()) find_all(*child, out);
  }
}
template <typename T>
std::vector<T*> find_all(Gtk::Widget& root) {
  std::vector<T*> out;
  find_all(root, out);
  return out;
}

class DialogWindowTest : public testing::Test {
 protected:
  DialogWindowTest() : overlay_(queue_) {
    page_.pack_start(page_label_);
    overlay_.set_page(page_);
    window_.add(overlay_);
    show_window(window_, 1280, 720);
    focus_window(window_);
    dialog_reach_.watch(layer());
  }
  ~DialogWindowTest() override { dialog_reach_.report(); }

  template <typename T>
  void start(app::Task<std::optional<T>> task, DialogResult<T>& result) {
    scope_.spawn(collect(std::move(task), &result));
    // Until the dialog's card is laid out (or the task ended without one):
    // a card mapped before its first allocation is 1×1 and takes no click.
    run_until([&] { return result.done || (!layer().empty() && clickable(card())); });
  }

  app::ModalLayer& layer() { return overlay_.modal_layer(); }
  // The content of the dialog on top.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  Gtk::Widget& card() { return *layer().card(layer().top()); }

  template <typename T>
  bool finish(DialogResult<T>& result) {
    return run_until([&] { return result.done; }, std::chrono::seconds(5));
  }

  void enter() { press_key(window_, GDK_KEY_Return); }
  void escape() { press_key(window_, GDK_KEY_Escape); }

  KitStyle style_;
  Gtk::Window window_;
  app::SnackBarQueue queue_;
  app::AppOverlay overlay_;
  Gtk::Box page_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label page_label_{"page"};
  DialogReachWatch dialog_reach_;
  app::UiScope scope_;  // last: its tasks go first
};

}  // namespace test
