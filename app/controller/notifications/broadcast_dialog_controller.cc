/*
 * Finds the notification to show, trying the nearest source first: the one given, the inbox
 * preview, then the server. Each success ends in show(), which stores the item, announces it and
 * marks it read.
 */
#include "app/controller/notifications/broadcast_dialog_controller.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

bool has_text(const AppNotification& n) {
  return !n.title.empty() || !n.body.empty();
}

}  // namespace

std::string BroadcastDialogController::title() const {
  if (!resolved_) return {};
  return text::trim(resolved_->title);
}

void BroadcastDialogController::show(AppNotification item) {
  // Copied before the item is moved away, as marking comes last.
  const std::string id = item.id;
  resolved_ = std::move(item);
  loading_ = false;
  missing_ = false;
  changed_.emit();
  if (!id.empty() && env_.mark_read) env_.mark_read(id);
}

Work<void> BroadcastDialogController::resolve(AppNotification given) {
  if (has_text(given)) {
    show(std::move(given));
    co_return;
  }
  const std::string id = text::trim(given.id);
  if (id.empty()) {
    missing_ = true;
    changed_.emit();
    co_return;
  }
  if (env_.preview) {
    for (const auto& item : env_.preview()) {
      // A preview item without text is passed over, leaving the server to supply it.
      if (item.id == id && has_text(item)) {
        show(item);
        co_return;
      }
    }
  }
  loading_ = true;
  missing_ = false;
  changed_.emit();
  std::optional<AppNotification> found;
  try {
    if (env_.find_by_id) {
      auto find = env_.find_by_id(id);
      found = co_await std::move(find);
    }
  } catch (...) {
    // A failed search counts as not found.
    found.reset();
  }
  if (found) {
    show(std::move(*found));
    co_return;
  }
  loading_ = false;
  missing_ = true;
  changed_.emit();
}

}  // namespace app
