// A scripted inbox: the unread count and the unread page it answers, the
// calls it got, and an optional hold that keeps the count call waiting on a
// fake clock. Only the inbox and push operations are scripted.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/domain/repositories/notifications_repository.h"
#include "tests/support/fake_clock.h"
#include "tests/unit/notifications/unused_notifications_repository.h"

namespace test {

class ScriptedInboxRepository final : public UnusedNotificationsRepository {
 public:
  std::int64_t count = 0;
  std::vector<app::AppNotification> items;
  bool fail = false;
  bool fail_marks = false;
  // When set, the count call waits this long on `clock`.
  FakeClock* clock = nullptr;
  std::chrono::milliseconds hold{0};
  int count_calls = 0;
  int list_calls = 0;
  std::vector<std::string> marked;
  int all_marked = 0;
  std::vector<std::vector<std::string>> registered;  // endpoint, language, platform, version, agent
  std::vector<std::string> unregistered;
  std::vector<std::vector<app::AppNotification>> scans;  // pages answered to find_by_id
  // When set, answers every list call instead.
  std::function<app::Task<app::PaginatedNotifications>(std::int32_t, std::int32_t, bool)> on_list;
  // When set, a single marking waits this long on `clock`.
  std::chrono::milliseconds mark_hold{0};
  std::vector<std::vector<std::string>> batches;
  std::vector<std::string> batch_errors;

  app::Task<std::int64_t> unread_count() override {
    ++count_calls;
    if (clock && hold.count() > 0) {
      co_await app::sleep_for(*clock, hold);
    }
    if (fail) throw std::runtime_error("down");
    co_return count;
  }
  app::Task<app::PaginatedNotifications> list(std::int32_t limit, std::int32_t page,
                                              bool only_unread) override {
    ++list_calls;
    if (fail) throw std::runtime_error("down");
    if (on_list) {
      auto answer = on_list(limit, page, only_unread);
      app::PaginatedNotifications result = co_await std::move(answer);
      co_return result;
    }
    if (!only_unread) {
      // The scans of find_by_id.
      const auto index = static_cast<std::size_t>(page - 1);
      std::vector<app::AppNotification> rows =
          index < scans.size() ? scans[index] : std::vector<app::AppNotification>{};
      co_return app::PaginatedNotifications{rows, 0, page, static_cast<std::int64_t>(scans.size())};
    }
    std::vector<app::AppNotification> rows(items.begin(),
                                           items.begin() + std::min<std::size_t>(items.size(), limit));
    co_return app::PaginatedNotifications{rows, count, page, 1};
  }
  app::Task<void> mark_read(std::string id) override {
    if (clock && mark_hold.count() > 0) {
      co_await app::sleep_for(*clock, mark_hold);
    }
    if (fail_marks) throw std::runtime_error("refused");
    marked.push_back(id);
    co_return;
  }
  app::Task<void> mark_all_read() override {
    if (fail_marks) throw std::runtime_error("refused");
    ++all_marked;
    co_return;
  }
  // The issue ids and the user ids of each purge of the issues' inbox items.
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> purges;
  app::Task<app::BroadcastBatchDeletedResult> purge_issue_inbox(std::vector<std::string> issue_ids,
                                                                std::vector<std::string> user_ids) override {
    purges.emplace_back(issue_ids, user_ids);
    co_return app::BroadcastBatchDeletedResult{static_cast<std::int64_t>(issue_ids.size()), {}};
  }
  app::Task<void> register_push_device(std::string endpoint, std::string language, std::string platform,
                                       std::string version, std::string, std::string,
                                       std::string agent) override {
    if (fail) throw std::runtime_error("down");
    registered.push_back({endpoint, language, platform, version, agent});
    co_return;
  }
  app::Task<void> unregister_push_device(std::string endpoint) override {
    unregistered.push_back(endpoint);
    co_return;
  }

  app::Task<app::MarkNotificationsReadBatchResult> mark_read_batch(std::vector<std::string> ids) override {
    if (fail_marks) throw std::runtime_error("refused");
    batches.push_back(ids);
    co_return app::MarkNotificationsReadBatchResult{
        static_cast<std::int64_t>(ids.size() - std::min(ids.size(), batch_errors.size())), batch_errors};
  }
};

inline app::AppNotification inbox_item(std::string id, std::string title = "t", bool read = false) {
  app::AppNotification n;
  n.id = std::move(id);
  n.title = std::move(title);
  n.is_active = true;
  if (read) n.read_at = app::DateTime::local(1);
  return n;
}

}  // namespace test
