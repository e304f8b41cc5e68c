/*
 * Converts notifications, broadcasts and broadcast templates from wire models to entities. Single
 * records are copied field by field, and three of the list replies go through page_of, which
 * converts the rows and carries the counters over. The recipients' list is built directly because
 * its rows need no conversion.
 */
#include "app/data/mappers/notification_mappers.h"

namespace app {
namespace {

// Entity appears only in the return type, so callers must name it, while Model is deduced from the
// items. The braces fill the page by position: rows, total, page, page count. The three counters
// share one type, so swapping them would still compile.
template <typename Entity, typename Model>
Paginated<Entity> page_of(const std::vector<Model>& items, std::int64_t total, std::int64_t page,
                          std::int64_t total_pages) {
  return {to_domain_list(items), total, page, total_pages};
}

}  // namespace

AppNotification to_domain(const NotificationModel& m) {
  // Fields are assigned by name, so one added to both types but not here keeps its default without
  // a compile error.
  AppNotification n;
  n.id = m.id;
  n.type = m.type;
  n.audience = m.audience;
  n.workspace_id = m.workspace_id;
  n.entity_type = m.entity_type;
  n.entity_id = m.entity_id;
  n.actor_user_id = m.actor_user_id;
  n.actor_email = m.actor_email;
  n.title = m.title;
  n.body = m.body;
  n.is_active = m.is_active;
  n.resolved_by = m.resolved_by;
  n.resolved_email = m.resolved_email;
  n.resolved_at = m.resolved_at;
  n.created_at = m.created_at;
  n.read_at = m.read_at;
  n.language = m.language;
  n.recipient_user_id = m.recipient_user_id;
  n.recipient_email = m.recipient_email;
  return n;
}

PaginatedNotifications to_domain(const NotificationsListDto& dto) {
  return page_of<AppNotification>(dto.notifications, dto.total, dto.page, dto.total_pages);
}

NotificationBroadcast to_domain(const BroadcastModel& m) {
  NotificationBroadcast b;
  b.id = m.id;
  b.title = m.title;
  b.body = m.body;
  b.body_format = m.body_format;
  b.target = m.target;
  b.user_ids = m.user_ids;
  b.send_at = m.send_at;
  b.status = m.status;
  b.created_by_email = m.created_by_email;
  b.recipient_count = m.recipient_count;
  b.platforms = m.platforms;
  b.version = m.version;
  return b;
}

PaginatedBroadcasts to_domain(const BroadcastsListDto& dto) {
  return page_of<NotificationBroadcast>(dto.broadcasts, dto.total, dto.page, dto.total_pages);
}

BroadcastTemplate to_domain(const BroadcastTemplateModel& m) {
  BroadcastTemplate t;
  t.id = m.id;
  t.name = m.name;
  t.title = m.title;
  t.body = m.body;
  t.target = m.target;
  t.updated_at = m.updated_at;
  t.platforms = m.platforms;
  t.version = m.version;
  return t;
}

PaginatedBroadcastTemplates to_domain(const BroadcastTemplatesListDto& dto) {
  return page_of<BroadcastTemplate>(dto.templates, dto.total, dto.page, dto.total_pages);
}

PaginatedBroadcastRecipients to_domain(const BroadcastRecipientsListDto& dto) {
  // The rows are handed over as they are, and this page record has no page number, only the total
  // and the page count.
  return {dto.users, dto.total, dto.total_pages};
}

}  // namespace app
