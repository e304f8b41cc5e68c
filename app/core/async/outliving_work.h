// OutlivingWork: the owner of the operations a user asked for that must not
// end with the screen that started them, such as a confirmed import (its
// file read, its preparation, its request). The application registers one
// in the locator; its operations end only with the services, at the
// application's end. A controller waits for one as for any Work: the
// controller going (its route left) ends only its waiting, never the
// operation.
//
// An operation started here still works for the screen that started it (its
// WorkOrigin): what it tells goes where any operation's notices go.
#pragma once

#include <utility>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class OutlivingWork {
 public:
  // Runs `task` as one of this owner's operations.
  template <typename T>
  Work<T> start(Task<T> task) {
    T value = co_await std::move(task);
    co_return value;
  }

  UiScope& work_scope() noexcept { return scope_; }

 private:
  UiScope scope_;  // last: dies first
};

// `task` run in `owner` when there is one, else as it is (within the
// caller's own operation), waited for alike.
template <typename T>
Task<T> in_outliving_work(OutlivingWork* owner, Task<T> task) {
  if (!owner) {
    T value = co_await std::move(task);
    co_return value;
  }
  auto work = owner->start(std::move(task));
  T value = co_await std::move(work);
  co_return value;
}

}  // namespace app
