// The inbox, push devices and the administrators' broadcasts, templates and
// inbox purges. The inbox calls carry the query language, platform and
// version the implementation settles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/notification.h"

namespace app {

// Gives callers an abstract boundary for notification work: a concrete class must override the
// pure virtual calls before it can be created, and the interface holds no state of its own.
// Results arrive through Task, and arguments are taken by value, so an implementation owns its
// copies of strings and lists. Ids link the calls: those in a listed page feed the single and
// batch changes, and a broadcast id leads on to its recipients. Paging order differs between the
// lists, so check each signature before calling.
class NotificationsRepository {
 public:
  virtual ~NotificationsRepository() = default;

  // Limit comes before page, and both are std::int32_t, so swapped arguments still compile:
  // list(20, 1, false) asks for page 1 with a limit of 20, list(1, 20, false) for page 20 with a
  // limit of 1.
  virtual Task<PaginatedNotifications> list(std::int32_t limit, std::int32_t page, bool only_unread) = 0;
  virtual Task<std::int64_t> unread_count() = 0;
  virtual Task<void> mark_read(std::string id) = 0;
  virtual Task<MarkNotificationsReadBatchResult> mark_read_batch(std::vector<std::string> ids) = 0;
  virtual Task<void> mark_all_read() = 0;
  // A blank version is the configured client version; a blank language the
  // interface language.
  virtual Task<void> register_push_device(std::string endpoint, std::string language, std::string platform,
                                          std::string version, std::string p256dh, std::string auth,
                                          std::string user_agent) = 0;
  // The endpoint is the sole key here; the keys and language given at registration are not needed
  // again.
  virtual Task<void> unregister_push_device(std::string endpoint) = 0;

  // Page comes first and limit last here, the reverse of list_broadcast_recipients and
  // list_broadcast_templates. An empty optional status passes no status value.
  virtual Task<PaginatedBroadcasts> list_broadcasts(std::int32_t page, std::optional<std::string> status,
                                                    std::int32_t limit) = 0;
  virtual Task<NotificationBroadcast> create_broadcast(CreateBroadcastInput input) = 0;
  virtual Task<NotificationBroadcast> cancel_broadcast(std::string id) = 0;
  virtual Task<BroadcastBatchCanceledResult> cancel_broadcasts_batch(std::vector<std::string> ids) = 0;
  virtual Task<BroadcastBatchDeletedResult> delete_broadcasts_batch(std::vector<std::string> ids) = 0;
  virtual Task<PaginatedBroadcastRecipients> list_broadcast_recipients(std::string broadcast_id,
                                                                       std::int32_t limit, std::int32_t page,
                                                                       std::optional<std::string> search) = 0;
  virtual Task<BroadcastBatchDeletedResult> purge_broadcast_recipients(std::string broadcast_id,
                                                                       std::vector<std::string> user_ids) = 0;
  // Scans the broadcast's delivery report for the user's row.
  virtual Task<std::optional<BroadcastReportRecipient>> find_broadcast_recipient(std::string broadcast_id,
                                                                                 std::string user_id) = 0;

  virtual Task<PaginatedBroadcastTemplates> list_broadcast_templates(std::int32_t limit,
                                                                     std::int32_t page) = 0;
  virtual Task<BroadcastTemplate> get_broadcast_template(std::string id) = 0;
  virtual Task<BroadcastTemplate> create_broadcast_template(BroadcastTemplateInput input) = 0;
  // Takes the same input type as creation, with the id apart from it, so one filled form can serve
  // both calls.
  virtual Task<BroadcastTemplate> update_broadcast_template(std::string id, BroadcastTemplateInput input) = 0;
  virtual Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(
      std::vector<std::string> ids) = 0;

  // Every recipient's inbox, or one user's.
  virtual Task<PaginatedNotifications> admin_list(bool only_unread, std::int32_t page,
                                                  std::optional<std::string> user_id, std::int32_t limit) = 0;
  virtual Task<BroadcastBatchDeletedResult> admin_purge_recipients(std::vector<InboxRecipientPair> pairs) = 0;
  // Two independent lists, unlike admin_purge_recipients, whose pairs tie their two halves
  // together; positions in these lists need not correspond.
  virtual Task<BroadcastBatchDeletedResult> purge_issue_inbox(std::vector<std::string> issue_ids,
                                                              std::vector<std::string> user_ids) = 0;
};

}  // namespace app
