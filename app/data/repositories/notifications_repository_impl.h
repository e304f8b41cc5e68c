// NotificationsRepositoryImpl: the inbox, push devices and broadcasts over
// "authorizedClient", with the account-token check before every call. The
// inbox calls carry the interface language ("ru" or "en"), the client
// platform and version.
#pragma once

#include <functional>
#include <string>

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/notifications_repository.h"

namespace app {

// What the inbox calls tell the server about this client.
struct NotificationClientContext {
  // The interface language code; normalised before it is sent. A reader
  // that is empty or throws counts as an empty code.
  std::function<std::string()> ui_language;
  // Sent as "" when empty.
  std::string platform;
  std::string version;

  // The configured platform and version (app_notification_platform,
  // app_notification_version).
  static NotificationClientContext configured(std::function<std::string()> ui_language);
};

class NotificationsRepositoryImpl final : public NotificationsRepository {
 public:
  // Rows of a delivery report page, and the most pages a search reads.
  static constexpr std::int32_t kReportPageSize = 100;
  static constexpr std::int32_t kReportMaxPages = 500;

  NotificationsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens, NotificationClientContext context)
      : api_(api), tokens_(tokens), context_(std::move(context)) {}

  Task<PaginatedNotifications> list(std::int32_t limit, std::int32_t page, bool only_unread) override;
  Task<std::int64_t> unread_count() override;
  Task<void> mark_read(std::string id) override;
  Task<MarkNotificationsReadBatchResult> mark_read_batch(std::vector<std::string> ids) override;
  Task<void> mark_all_read() override;
  Task<void> register_push_device(std::string endpoint, std::string language, std::string platform,
                                  std::string version, std::string p256dh, std::string auth,
                                  std::string user_agent) override;
  Task<void> unregister_push_device(std::string endpoint) override;

  Task<PaginatedBroadcasts> list_broadcasts(std::int32_t page, std::optional<std::string> status,
                                            std::int32_t limit) override;
  Task<NotificationBroadcast> create_broadcast(CreateBroadcastInput input) override;
  Task<NotificationBroadcast> cancel_broadcast(std::string id) override;
  Task<BroadcastBatchCanceledResult> cancel_broadcasts_batch(std::vector<std::string> ids) override;
  Task<BroadcastBatchDeletedResult> delete_broadcasts_batch(std::vector<std::string> ids) override;
  Task<PaginatedBroadcastRecipients> list_broadcast_recipients(std::string broadcast_id, std::int32_t limit,
                                                               std::int32_t page,
                                                               std::optional<std::string> search) override;
  Task<BroadcastBatchDeletedResult> purge_broadcast_recipients(std::string broadcast_id,
                                                               std::vector<std::string> user_ids) override;
  // Reads the report in pages of 100 (the token checked before each page)
  // until the row of the trimmed user id turns up; stops with none at an
  // empty page, at the last page the server reports, at a short page when
  // it reports none, and after 500 pages. Nothing is sent when either id is
  // blank.
  Task<std::optional<BroadcastReportRecipient>> find_broadcast_recipient(std::string broadcast_id,
                                                                         std::string user_id) override;

  Task<PaginatedBroadcastTemplates> list_broadcast_templates(std::int32_t limit, std::int32_t page) override;
  Task<BroadcastTemplate> get_broadcast_template(std::string id) override;
  Task<BroadcastTemplate> create_broadcast_template(BroadcastTemplateInput input) override;
  Task<BroadcastTemplate> update_broadcast_template(std::string id, BroadcastTemplateInput input) override;
  Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(std::vector<std::string> ids) override;

  Task<PaginatedNotifications> admin_list(bool only_unread, std::int32_t page,
                                          std::optional<std::string> user_id, std::int32_t limit) override;
  Task<BroadcastBatchDeletedResult> admin_purge_recipients(std::vector<InboxRecipientPair> pairs) override;
  Task<BroadcastBatchDeletedResult> purge_issue_inbox(std::vector<std::string> issue_ids,
                                                      std::vector<std::string> user_ids) override;

 private:
  // "ru" or "en".
  std::string query_language() const;
  std::optional<std::string> platform() const;
  std::optional<std::string> version() const;

  ApiClient& api_;
  AuthTokenManager& tokens_;
  NotificationClientContext context_;
};

}  // namespace app
