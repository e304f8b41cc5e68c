#include "app/helpers/services/os_notifications/os_notifications_service.h"

#include <algorithm>
#include <set>

#include "app/di/service_locator.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/notifications/notification_payload.h"
#include "app/helpers/utils/markdown/markdown_plain_text.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
SeenSet::SeenSet(const std::vector<std::string>& keys) {
  for (const auto& k : keys) add(k);
}

void SeenSet::add(const std::string& key) {
  if (!contains(key)) keys_.push_back(key);
}

bool SeenSet::contains(const std::string& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

std::vector<std::string> SeenSet::sorted() const {
  // UTF-8 byte order, which orders the letters of the ids as UTF-16 does
  // outside the supplementary planes.
  std::vector<std::string> out = keys_;
  std::sort(out.begin(), out.end());
  return out;
}

std::string os_notification_key(const AppNotification& item) {
  return text::trim(item.id);
}

std::string os_notification_seen_key(const std::string& user_id) {
  const std::string id = text::trim(user_id);
  return id.empty() ? std::string() : "os_notif_seen_" + id;
}

OsNotificationDiff diff_inbox_notifications(const SeenSet& seen, const std::vector<AppNotification>& items) {
  OsNotificationDiff diff;
  SeenSet ids;
  for (const auto& item : items) {
    const std::string key = os_notification_key(item);
    if (!key.empty()) ids.add(key);
  }
  if (seen.empty()) {
    diff.merged_seen = ids;
    diff.baseline = true;
    return diff;
  }
  for (const auto& item : items) {
    const std::string key = os_notification_key(item);
    if (!key.empty() && !seen.contains(key)) diff.new_items.push_back(item);
  }
  diff.merged_seen = seen;
  for (const auto& k : ids.keys()) diff.merged_seen.add(k);
  return diff;
}

SeenSet seen_ids_after_show_attempts(const SeenSet& attempted, bool baseline, const SeenSet& seen,
                                     const SeenSet& shown, const SeenSet& current) {
  SeenSet out;
  if (baseline) {
    for (const auto& k : current.keys()) {
      if (attempted.contains(k) && !shown.contains(k)) continue;
      out.add(k);
    }
    return out;
  }
  out = seen;
  for (const auto& k : shown.keys()) out.add(k);
  return out;
}

std::int64_t os_notification_number(const std::string& id) {
  // FNV-1a over the bytes: stable across runs.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : id) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<std::int64_t>(hash & 0x7fffffffu);
}

OsNotificationsService::OsNotificationsService(OsNotificationsEnvironment env) : env_(std::move(env)) {}

OsNotificationsService& OsNotificationsService::instance() {
  return ServiceLocator::instance().get<OsNotificationsService>();
}

void OsNotificationsService::log(const std::string& line) const {
  if (env_.log) env_.log(line);
}

std::string OsNotificationsService::current_user() const {
  if (!env_.user_id) return {};
  return env_.user_id().value_or("");
}

Work<void> OsNotificationsService::init() {
  if (initialised_) co_return;
  try {
    if (!env_.notifier) throw std::runtime_error("no desktop notification service");
    env_.notifier->init([this](std::string payload) { schedule_open(std::move(payload)); });
    initialised_ = true;
  } catch (...) {
    log("OsNotificationsService.init failed: " + describe_failure(std::current_exception()));
  }
}

SeenSet OsNotificationsService::load_seen(const std::string& user_id) const {
  const std::string key = os_notification_seen_key(user_id);
  if (key.empty() || !env_.load_list) return {};
  try {
    const auto stored = env_.load_list(key);
    if (!stored) return {};
    SeenSet seen;
    for (const auto& entry : *stored) {
      if (!text::trim(entry).empty()) seen.add(entry);
    }
    return seen;
  } catch (...) {
    return {};
  }
}

Task<void> OsNotificationsService::save_seen(std::string user_id, SeenSet seen) {
  const std::string key = os_notification_seen_key(user_id);
  if (key.empty() || !env_.save_list) co_return;
  try {
    auto save = env_.save_list(key, seen.sorted());
    co_await std::move(save);
  } catch (...) {
    // Not stored; the next sync tries again.
  }
}

Work<void> OsNotificationsService::bind_session(std::string user_id) {
  auto ready = init();
  co_await std::move(ready);
  seen_ = load_seen(user_id);
  auto permission = ensure_permission();
  co_await std::move(permission);
  scope_.spawn(request_permission_when_ready());
}

Work<void> OsNotificationsService::sync_inbox(bool suppress, std::int64_t count,
                                              std::vector<AppNotification> items) {
  auto ready = init();
  co_await std::move(ready);
  last_items_ = items;
  last_unread_count_ = count;
  const std::string user = current_user();
  if (seen_.empty()) seen_ = load_seen(user);
  const OsNotificationDiff diff = diff_inbox_notifications(seen_, items);
  if (env_.set_badge) {
    auto badge = env_.set_badge(count);
    co_await std::move(badge);
  }
  if (count > 0 && !suppress) {
    const bool announce = just_granted_ && !items.empty();
    if (announce) just_granted_ = false;
    std::vector<AppNotification> to_show;
    if (announce || (diff.baseline && !items.empty())) {
      to_show.push_back(items.front());
    } else if (!diff.baseline) {
      to_show = diff.new_items;
    }
    SeenSet attempted, shown, current;
    for (auto& item : to_show) {
      const std::string key = os_notification_key(item);
      if (!key.empty()) attempted.add(key);
      auto show_one = show(item);
      const bool ok = co_await std::move(show_one);
      if (ok && !key.empty()) shown.add(key);
    }
    for (const auto& item : items) {
      const std::string key = os_notification_key(item);
      if (!key.empty()) current.add(key);
    }
    seen_ = seen_ids_after_show_attempts(attempted, diff.baseline, seen_, shown, current);
    auto save = save_seen(user, seen_);
    co_await std::move(save);
    co_return;
  }
  if (count > 0) {
    if (diff.baseline) {
      seen_ = diff.merged_seen;
      auto save = save_seen(user, seen_);
      co_await std::move(save);
    }
    co_return;
  }
  auto cancel = cancel_all_toasts();
  co_await std::move(cancel);
  if (suppress && !diff.baseline) co_return;
  seen_ = diff.merged_seen;
  auto save = save_seen(user, seen_);
  co_await std::move(save);
}

Task<bool> OsNotificationsService::show(AppNotification item) {
  const std::string plain_title = notification_plain_text(item.title);
  const std::string title = text::trim(item.title).empty()
                                ? (env_.default_title ? env_.default_title() : std::string("Notifications"))
                                : plain_title;
  const std::string body = notification_plain_text(item.body);
  const std::string payload = encode_os_notification_payload(item);
  const std::int64_t number = os_notification_number(item.id);
  if (env_.show_native) {
    auto native = env_.show_native(body, number, payload, title);
    const bool shown = co_await std::move(native);
    if (shown) co_return true;
  }
  if (!initialised_ || !env_.notifier) co_return false;
  std::exception_ptr failure;
  try {
    auto fallback = env_.notifier->show(number, title, body, payload);
    co_await std::move(fallback);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    log("OsNotificationsService.show failed: " + describe_failure(failure));
    co_return false;
  }
  co_return true;
}

Task<void> OsNotificationsService::cancel_all_toasts() {
  if (env_.cancel_native) {
    auto cancel = env_.cancel_native();
    co_await std::move(cancel);
  }
  if (!env_.notifier) co_return;
  try {
    auto cancel = env_.notifier->cancel_all();
    co_await std::move(cancel);
  } catch (...) {
    // Nothing to withdraw.
  }
}

Work<void> OsNotificationsService::clear_session() {
  const std::string user = current_user();
  seen_ = SeenSet();
  permission_asked_ = false;
  just_granted_ = false;
  last_items_.clear();
  last_unread_count_ = 0;
  auto save = save_seen(user, SeenSet());
  co_await std::move(save);
  if (env_.set_badge) {
    auto badge = env_.set_badge(0);
    co_await std::move(badge);
  }
  auto cancel = cancel_all_toasts();
  co_await std::move(cancel);
}

Work<void> OsNotificationsService::ensure_permission() {
  auto ready = init();
  co_await std::move(ready);
  if (permission_asked_) co_return;
  permission_asked_ = true;
  if (!env_.request_permission) co_return;  // no permission service here
  try {
    auto request = env_.request_permission();
    const bool granted = co_await std::move(request);
    if (granted) just_granted_ = true;
  } catch (...) {
    // The status cannot be asked: notifications show without a permission step.
  }
}

Work<void> OsNotificationsService::ensure_permission_from_gesture() {
  permission_asked_ = false;
  auto ensure = ensure_permission();
  co_await std::move(ensure);
}

Task<void> OsNotificationsService::request_permission_when_ready() {
  auto ensure = ensure_permission();
  co_await std::move(ensure);
  if (env_.next_frame) {
    auto frame = env_.next_frame();
    co_await std::move(frame);
  }
  auto gesture = ensure_permission_from_gesture();
  co_await std::move(gesture);
  auto announce = announce_if_just_granted();
  co_await std::move(announce);
}

Task<void> OsNotificationsService::announce_if_just_granted() {
  if (!just_granted_ || last_items_.empty()) co_return;
  just_granted_ = false;
  auto shown = show(last_items_.front());
  const bool ok = co_await std::move(shown);
  (void)ok;
}

Task<void> OsNotificationsService::open_after_frame(std::string payload) {
  if (env_.next_frame) {
    auto frame = env_.next_frame();
    co_await std::move(frame);
  }
  if (!env_.open_payload) co_return;
  auto open = env_.open_payload(std::move(payload));
  co_await std::move(open);
}

void OsNotificationsService::schedule_open(std::string payload) {
  if (payload.empty()) return;
  scope_.spawn(open_after_frame(std::move(payload)));
}

}  // namespace app
