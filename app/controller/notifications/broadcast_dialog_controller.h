// What the broadcast dialog shows: the given notification when it carries a
// text, else the inbox preview's item of that id, else the one found on the
// server; nothing when none is found. Whatever is shown is marked read.
#pragma once

#include <sigc++/sigc++.h>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/notification.h"

namespace app {

struct BroadcastDialogEnvironment {
  std::function<std::vector<AppNotification>()> preview;
  // The notification of the id among the user's, none when not found.
  std::function<Task<std::optional<AppNotification>>(std::string id)> find_by_id;
  // Starts the inbox's marking without waiting for it.
  std::function<void(std::string id)> mark_read;
};

class BroadcastDialogController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  explicit BroadcastDialogController(BroadcastDialogEnvironment env) : env_(std::move(env)) {}

  // Run once when the dialog is created; its frame goes with the dialog.
  Work<void> resolve(AppNotification given);

  const std::optional<AppNotification>& resolved() const { return resolved_; }
  bool loading() const noexcept { return loading_; }
  bool missing() const noexcept { return missing_; }
  // The title text, or empty for the generic title.
  std::string title() const;
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  void show(AppNotification item);

  BroadcastDialogEnvironment env_;
  std::optional<AppNotification> resolved_;
  bool loading_ = false;
  bool missing_ = false;
  sigc::signal<void()> changed_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
