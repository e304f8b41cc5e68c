// The base of the administrators' lists the server sends whole (the legal
// documents, the anonymous cookie consents): the list in the server's
// order, a loading flag while it is read, a busy flag while one of the
// list's actions runs, and one region rebuilt after every change. A failed
// read keeps the list shown before it; an action that succeeded reads the
// whole list again before it answers, so a dialog that closes on success
// closes over the new list. Only the latest read sets the list: an answer
// to a read started before another one changes nothing. No GTK.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/my_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

template <typename Item>
class WholeListController : public MyController {
 public:
  WholeListController(AppearanceNotifier& appearance, std::string region, CatalogNotices notices)
      : MyController(appearance), region_(std::move(region)), notices_(std::move(notices)) {}

  void on_init() override {
    MyController::on_init();
    scope_.spawn(refresh_list());
  }
  void on_close() override {
    scope_.cancel_all();
    MyController::on_close();
  }
  void reload_after_change() override { scope_.spawn(refresh_list()); }

  const std::vector<Item>& items() const noexcept { return items_; }
  bool loading() const noexcept { return loading_; }
  bool busy() const noexcept { return busy_; }
  // The latest read of the list failed.
  bool load_failed() const noexcept { return load_failed_; }
  const std::string& region() const noexcept { return region_; }

  // A second read while one runs runs as well; the earlier one's answer,
  // whenever it arrives, is then dropped (not even its failure is shown) and
  // the loading mark stays until the latest read answers.
  Work<void> refresh_list() {
    const Generation::Ticket ticket = reads_.next();
    loading_ = true;
    update({region_});
    std::exception_ptr failure;
    std::vector<Item> items;
    try {
      auto read = fetch_all();
      items = co_await std::move(read);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!reads_.is_current(ticket)) co_return;
    if (!failure) items_ = std::move(items);
    load_failed_ = failure != nullptr;
    if (failure) show(failure);
    loading_ = false;
    update({region_});
  }

  // Where the list's operations run (see Work): they end with the controller,
  // never with the dialog or page that started them.
  UiScope& work_scope() noexcept { return scope_; }

 protected:
  virtual Task<std::vector<Item>> fetch_all() = 0;

  // Busy while `call` runs and the list is read again after it; a failure
  // is shown, reloads nothing and answers false.
  Task<bool> run_action(Task<void> call) {
    busy_ = true;
    update({region_});
    std::exception_ptr failure;
    try {
      co_await std::move(call);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      auto reload = refresh_list();
      co_await std::move(reload);
    } else {
      show(failure);
    }
    busy_ = false;
    update({region_});
    co_return !failure;
  }
  // Marks the list busy around work that reports its own outcome.
  void set_busy(bool busy) {
    busy_ = busy;
    update({region_});
  }
  void show(std::exception_ptr error) const {
    if (notices_.error) notices_.error(error, "common.unknown_error");
  }
  const CatalogNotices& notices() const noexcept { return notices_; }

 private:
  std::string region_;
  CatalogNotices notices_;
  std::vector<Item> items_;
  bool loading_ = false;
  bool load_failed_ = false;
  bool busy_ = false;
  Generation reads_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
