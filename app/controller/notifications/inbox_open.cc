/*
 * Routes one notification to the place that can show it, as coroutines that reach the screen and
 * the server through the callbacks of the environment. Both entries test for legal items first,
 * then broadcasts, then issue cards, and stop at the first that applies. The panel entry works on
 * a full item and catches failures for show_error, while the payload entry rebuilds its data from
 * decoded text and lets failures through.
 */
#include "app/controller/notifications/inbox_open.h"

#include "app/helpers/services/notifications/notification_payload.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

bool is_legal_kind(const std::string& type, const std::string& entity_type) {
  return type == "legal_bundle" || type == "legal_document" || entity_type == "legal_bundle" ||
         entity_type == "legal_document";
}

// A missing key reads as empty, the same as a blank value.
std::string trimmed_field(const NotificationOpenMap& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? std::string() : text::trim(it->second);
}

Task<void> panel_steps(InboxOpenEnvironment env, AppNotification item) {
  const std::string issue_id = text::trim(item.entity_id);
  const std::optional<bool> admin_mode = item.issue_card_admin_mode();
  const std::string id = item.id;
  const bool unread = !item.read_at;
  const bool links_issue = item.links_to_user_issue();
  const bool broadcast = item.is_admin_broadcast();

  if (item.is_legal_bundle()) {
    auto legal = env.show_legal_from_inbox();
    co_await std::move(legal);
    co_return;
  }
  if (broadcast) {
    // Marking is started without waiting, so the dialog does not depend on the server's answer.
    if (unread) env.spawn_quietly(env.mark_read(id));
    auto shown = env.open_broadcast(std::move(item));
    co_await std::move(shown);
    co_return;
  }
  if (links_issue && env.open_issue_card) {
    std::optional<Task<void>> card = env.open_issue_card(admin_mode.value_or(false), issue_id);
    // Without a card the flow falls through to the marking below, which is awaited so that its
    // failure can be shown.
    if (card) {
      if (unread) env.spawn_quietly(env.mark_read(id));
      Task<void> closed = std::move(*card);
      co_await std::move(closed);
      co_return;
    }
  }
  if (unread) {
    auto mark = env.mark_read(id);
    co_await std::move(mark);
  }
}

}  // namespace

Task<void> open_inbox_item_from_panel(InboxOpenEnvironment env, std::function<void()> close,
                                      AppNotification item) {
  if (close) close();
  if (env.yield) {
    auto turn = env.yield();
    co_await std::move(turn);
  }
  // Copied out first, because env is moved into the steps below.
  std::function<void(std::exception_ptr)> show_error = env.show_error;
  std::exception_ptr failure;
  try {
    auto steps = panel_steps(std::move(env), std::move(item));
    co_await std::move(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && show_error) show_error(failure);
}

Task<void> open_inbox_notification_from_payload(InboxOpenEnvironment env, std::string payload) {
  const NotificationOpenMap map = decode_os_notification_payload(payload);
  const std::string id = trimmed_field(map, "id");
  const std::string entity_id = trimmed_field(map, "entity_id");
  const std::string entity_type = trimmed_field(map, "entity_type");
  const std::string type = trimmed_field(map, "type");
  const bool legal = is_legal_kind(type, entity_type);

  // Legal items are left unmarked here, and an empty id has nothing to mark.
  if (!id.empty() && !legal) env.spawn_quietly(env.mark_read(id));
  if (legal) {
    auto gate = env.show_legal_from_inbox();
    co_await std::move(gate);
    co_return;
  }
  if (is_broadcast_inbox_target(entity_type, type)) {
    auto shown = env.open_broadcast(notification_from_open_map(map));
    co_await std::move(shown);
    co_return;
  }
  if (entity_type == "user_issue" && !entity_id.empty() && env.open_issue_card) {
    const AppNotification item = notification_from_open_map(map);
    std::optional<Task<void>> card =
        env.open_issue_card(item.issue_card_admin_mode().value_or(false), entity_id);
    // An empty optional falls through to the notifications route.
    if (card) {
      Task<void> closed = std::move(*card);
      co_await std::move(closed);
      co_return;
    }
  }
  env.navigate(kNotificationsRoute);
}

}  // namespace app
