// Every operation of the notifications repository fails as "not scripted":
// the test doubles derive from it and script only what their tests use.
#pragma once

#include <stdexcept>

#include "app/domain/repositories/notifications_repository.h"

namespace test {

// The overrides are plain functions, not coroutines, so the error is thrown by the call itself,
// before a task exists to await. It is a logic_error, unlike the runtime_error that
// ScriptedInboxRepository throws for a scripted failure, so a handler for runtime_error does not
// swallow an unscripted call.
class UnusedNotificationsRepository : public app::NotificationsRepository {
 public:
  // [[noreturn]] tells the compiler that control does not come back, which is why the overrides
  // can declare a task as their result and still have no return statement.
  [[noreturn]] static void unused() { throw std::logic_error("not scripted"); }

  app::Task<app::PaginatedNotifications> list(std::int32_t limit, std::int32_t page,
                                              bool only_unread) override {
    unused();
  }
  app::Task<std::int64_t> unread_count() override { unused(); }
  // Ids, strings and lists arrive by value. An override written as a coroutine then owns them in
  // its frame and may use them after a suspension, as the scripted mark_read does with `id` after
  // its hold.
  app::Task<void> mark_read(std::string id) override { unused(); }
  app::Task<app::MarkNotificationsReadBatchResult> mark_read_batch(std::vector<std::string> ids) override {
    unused();
  }
  app::Task<void> mark_all_read() override { unused(); }
  // Seven strings in a row, so a swapped pair compiles without complaint. The scripted version
  // records five of them and leaves out p256dh and auth.
  app::Task<void> register_push_device(std::string endpoint, std::string language, std::string platform,
                                       std::string version, std::string p256dh, std::string auth,
                                       std::string user_agent) override {
    unused();
  }
  app::Task<void> unregister_push_device(std::string endpoint) override { unused(); }
  // The broadcast, template and admin operations from here to admin_purge_recipients are not
  // scripted by ScriptedInboxRepository either, so they still throw there. Here the page comes
  // first and the limit last, while `list` takes the limit before the page; both are 32-bit
  // integers, so the compiler does not catch a mix-up.
  app::Task<app::PaginatedBroadcasts> list_broadcasts(std::int32_t page, std::optional<std::string> status,
                                                      std::int32_t limit) override {
    unused();
  }
  app::Task<app::NotificationBroadcast> create_broadcast(app::CreateBroadcastInput input) override {
    unused();
  }
  app::Task<app::NotificationBroadcast> cancel_broadcast(std::string id) override { unused(); }
  app::Task<app::BroadcastBatchCanceledResult> cancel_broadcasts_batch(
      std::vector<std::string> ids) override {
    unused();
  }
  app::Task<app::BroadcastBatchDeletedResult> delete_broadcasts_batch(std::vector<std::string> ids) override {
    unused();
  }
  app::Task<app::PaginatedBroadcastRecipients> list_broadcast_recipients(
      std::string broadcast_id, std::int32_t limit, std::int32_t page,
      std::optional<std::string> search) override {
    unused();
  }
  app::Task<app::BroadcastBatchDeletedResult> purge_broadcast_recipients(
      std::string broadcast_id, std::vector<std::string> user_ids) override {
    unused();
  }
  app::Task<std::optional<app::BroadcastReportRecipient>> find_broadcast_recipient(
      std::string broadcast_id, std::string user_id) override {
    unused();
  }
  app::Task<app::PaginatedBroadcastTemplates> list_broadcast_templates(std::int32_t limit,
                                                                       std::int32_t page) override {
    unused();
  }
  app::Task<app::BroadcastTemplate> get_broadcast_template(std::string id) override { unused(); }
  app::Task<app::BroadcastTemplate> create_broadcast_template(app::BroadcastTemplateInput input) override {
    unused();
  }
  app::Task<app::BroadcastTemplate> update_broadcast_template(std::string id,
                                                              app::BroadcastTemplateInput input) override {
    unused();
  }
  app::Task<app::BroadcastBatchDeletedResult> delete_broadcast_templates_batch(
      std::vector<std::string> ids) override {
    unused();
  }
  // The argument order differs from `list` again: the unread flag leads and the limit closes.
  app::Task<app::PaginatedNotifications> admin_list(bool only_unread, std::int32_t page,
                                                    std::optional<std::string> user_id,
                                                    std::int32_t limit) override {
    unused();
  }
  app::Task<app::BroadcastBatchDeletedResult> admin_purge_recipients(
      std::vector<app::InboxRecipientPair> pairs) override {
    unused();
  }
  // Both lists have the same type; issue ids come before user ids.
  app::Task<app::BroadcastBatchDeletedResult> purge_issue_inbox(std::vector<std::string> issue_ids,
                                                                std::vector<std::string> user_ids) override {
    unused();
  }
};

}  // namespace test
