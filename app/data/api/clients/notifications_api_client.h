// NotificationsService: the inbox, push devices, broadcasts with their
// templates and reports, and the administrators' inbox and purges. Every
// batch operation carries the server's count and per-item errors; one that
// did nothing because the sign-in expired fails as unauthenticated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/notification_models.h"
#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/notification.h"

namespace app {

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;

  // Platform and version are sent as "" when not given.
  virtual Task<NotificationsListDto> list_notifications(std::string token, std::int32_t page,
                                                        std::int32_t limit, bool only_unread,
                                                        std::string language,
                                                        std::optional<std::string> platform,
                                                        std::optional<std::string> version) = 0;
  virtual Task<std::int64_t> get_notifications_unread_count(std::string token, std::string language,
                                                            std::optional<std::string> platform,
                                                            std::optional<std::string> version) = 0;
  virtual Task<void> mark_notification_read(std::string token, std::string id) = 0;
  virtual Task<MarkNotificationsReadBatchResult> mark_notifications_read_batch(
      std::string token, std::vector<std::string> ids) = 0;
  virtual Task<void> mark_all_notifications_read(std::string token) = 0;
  virtual Task<void> register_push_device(std::string token, std::string platform, std::string endpoint,
                                          std::string language, std::string version, std::string p256dh,
                                          std::string auth, std::string user_agent) = 0;
  virtual Task<void> unregister_push_device(std::string token, std::string endpoint) = 0;

  // The body format of a template is always sent as "markdown".
  virtual Task<BroadcastTemplateModel> create_broadcast_template(std::string token,
                                                                 BroadcastTemplateInput input) = 0;
  virtual Task<BroadcastTemplatesListDto> list_broadcast_templates(std::string token, std::int32_t page,
                                                                   std::int32_t limit) = 0;
  virtual Task<BroadcastTemplateModel> get_broadcast_template(std::string token, std::string id) = 0;
  virtual Task<BroadcastTemplateModel> update_broadcast_template(std::string token, std::string id,
                                                                 BroadcastTemplateInput input) = 0;
  virtual Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(
      std::string token, std::vector<std::string> ids) = 0;
  // The send time is sent only when given.
  virtual Task<BroadcastModel> create_broadcast(std::string token, CreateBroadcastInput input) = 0;
  // The status is sent as "" (every status) when not given.
  virtual Task<BroadcastsListDto> list_broadcasts(std::string token, std::int32_t page,
                                                  std::optional<std::string> status, std::int32_t limit) = 0;
  virtual Task<BroadcastReportPageDto> get_broadcast_report(std::string token, std::string id,
                                                            std::int32_t page, std::int32_t limit) = 0;
  // The search is sent as "" when not given.
  virtual Task<BroadcastRecipientsListDto> list_broadcast_recipients(std::string token, std::string id,
                                                                     std::int32_t page, std::int32_t limit,
                                                                     std::optional<std::string> search) = 0;
  // The broadcast as the server returns it after cancelling.
  virtual Task<BroadcastModel> cancel_broadcast(std::string token, std::string id) = 0;
  virtual Task<BroadcastBatchCanceledResult> cancel_broadcasts_batch(std::string token,
                                                                     std::vector<std::string> ids) = 0;
  virtual Task<BroadcastBatchDeletedResult> delete_broadcasts_batch(std::string token,
                                                                    std::vector<std::string> ids) = 0;
  virtual Task<BroadcastBatchDeletedResult> purge_broadcast_recipients_batch(
      std::string token, std::string broadcast_id, std::vector<std::string> user_ids) = 0;
  virtual Task<BroadcastBatchDeletedResult> purge_issue_inbox_batch(std::string token,
                                                                    std::vector<std::string> issue_ids,
                                                                    std::vector<std::string> user_ids) = 0;
  // Every recipient's inbox (one user's when a user id is given); the
  // listing is never filtered by type or linked record.
  virtual Task<NotificationsListDto> admin_list_notifications(std::string token,
                                                              std::optional<std::string> user_id,
                                                              bool only_unread, std::int32_t page,
                                                              std::string language, std::int32_t limit) = 0;
  // One item per pair, in order.
  virtual Task<BroadcastBatchDeletedResult> admin_purge_recipients_batch(
      std::string token, std::vector<InboxRecipientPair> pairs) = 0;
};

}  // namespace app
