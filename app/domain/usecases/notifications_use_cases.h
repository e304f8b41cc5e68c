// What the inbox, the desktop notifications and the administrators'
// broadcast, template and inbox screens call. Fixes the page sizes the
// screens never change and pages through the inbox for the two searches.
#pragma once

#include <optional>
#include <vector>

#include "app/domain/repositories/notifications_repository.h"

namespace app {

class NotificationsUseCases {
 public:
  // Rows of one broadcast or administrators' inbox page.
  static constexpr std::int32_t kAdminPageSize = 20;
  // The inbox scans: pages of 100, at most 20 of them.
  static constexpr std::int32_t kScanPageSize = 100;
  static constexpr std::int32_t kScanMaxPages = 20;

  explicit NotificationsUseCases(NotificationsRepository& repository) : repository_(repository) {}

  Task<PaginatedNotifications> list(std::int32_t limit, std::int32_t page, bool only_unread = false) {
    return repository_.list(limit, page, only_unread);
  }
  Task<std::int64_t> unread_count() { return repository_.unread_count(); }
  Task<void> mark_read(std::string id) { return repository_.mark_read(std::move(id)); }
  Task<MarkNotificationsReadBatchResult> mark_read_batch(std::vector<std::string> ids) {
    return repository_.mark_read_batch(std::move(ids));
  }
  Task<void> mark_all_read() { return repository_.mark_all_read(); }
  // Every unread notification, in the server's order: pages of 100 with the
  // unread filter up to the last page the server reports (at least one) and
  // at most 20, stopping at an empty page.
  Task<std::vector<AppNotification>> list_all_unread();
  // The notification with the trimmed id among the first 20 pages of 100,
  // read and unread; none for a blank id (without a call) or when not found.
  Task<std::optional<AppNotification>> find_by_id(std::string id);
  // Registers this installation without push keys and with the user agent
  // "linux".
  Task<void> register_push_device(std::string endpoint, std::string language, std::string platform,
                                  std::string version) {
    return repository_.register_push_device(std::move(endpoint), std::move(language), std::move(platform),
                                            std::move(version), "", "", "linux");
  }
  Task<void> unregister_push_device(std::string endpoint) {
    return repository_.unregister_push_device(std::move(endpoint));
  }

  // Twenty broadcasts a page; every status when none is given.
  Task<PaginatedBroadcasts> list_broadcasts(std::int32_t page,
                                            std::optional<std::string> status = std::nullopt) {
    return repository_.list_broadcasts(page, std::move(status), kAdminPageSize);
  }
  Task<NotificationBroadcast> create_broadcast(CreateBroadcastInput input) {
    return repository_.create_broadcast(std::move(input));
  }
  Task<NotificationBroadcast> cancel_broadcast(std::string id) {
    return repository_.cancel_broadcast(std::move(id));
  }
  Task<BroadcastBatchCanceledResult> cancel_broadcasts_batch(std::vector<std::string> ids) {
    return repository_.cancel_broadcasts_batch(std::move(ids));
  }
  Task<BroadcastBatchDeletedResult> delete_broadcasts_batch(std::vector<std::string> ids) {
    return repository_.delete_broadcasts_batch(std::move(ids));
  }
  Task<PaginatedBroadcastRecipients> list_broadcast_recipients(
      std::string broadcast_id, std::int32_t limit, std::int32_t page,
      std::optional<std::string> search = std::nullopt) {
    return repository_.list_broadcast_recipients(std::move(broadcast_id), limit, page, std::move(search));
  }
  Task<BroadcastBatchDeletedResult> purge_broadcast_recipients(std::string broadcast_id,
                                                               std::vector<std::string> user_ids) {
    return repository_.purge_broadcast_recipients(std::move(broadcast_id), std::move(user_ids));
  }
  Task<std::optional<BroadcastReportRecipient>> find_broadcast_recipient(std::string broadcast_id,
                                                                         std::string user_id) {
    return repository_.find_broadcast_recipient(std::move(broadcast_id), std::move(user_id));
  }

  Task<PaginatedBroadcastTemplates> list_broadcast_templates(std::int32_t limit, std::int32_t page) {
    return repository_.list_broadcast_templates(limit, page);
  }
  Task<BroadcastTemplate> get_broadcast_template(std::string id) {
    return repository_.get_broadcast_template(std::move(id));
  }
  Task<BroadcastTemplate> create_broadcast_template(BroadcastTemplateInput input) {
    return repository_.create_broadcast_template(std::move(input));
  }
  Task<BroadcastTemplate> update_broadcast_template(std::string id, BroadcastTemplateInput input) {
    return repository_.update_broadcast_template(std::move(id), std::move(input));
  }
  Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(std::vector<std::string> ids) {
    return repository_.delete_broadcast_templates_batch(std::move(ids));
  }

  // Twenty inbox entries of all recipients a page (one user's when given).
  Task<PaginatedNotifications> admin_list(bool only_unread, std::int32_t page,
                                          std::optional<std::string> user_id = std::nullopt) {
    return repository_.admin_list(only_unread, page, std::move(user_id), kAdminPageSize);
  }
  Task<BroadcastBatchDeletedResult> admin_purge_recipients(std::vector<InboxRecipientPair> pairs) {
    return repository_.admin_purge_recipients(std::move(pairs));
  }
  Task<BroadcastBatchDeletedResult> purge_issue_inbox(std::vector<std::string> issue_ids,
                                                      std::vector<std::string> user_ids) {
    return repository_.purge_issue_inbox(std::move(issue_ids), std::move(user_ids));
  }

 private:
  NotificationsRepository& repository_;
};

}  // namespace app
