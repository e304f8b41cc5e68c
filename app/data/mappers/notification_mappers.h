// Notification-side wire models to entities. The list models become page
// records without the reply's limit.
#pragma once

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/notification_models.h"
#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/notification.h"

namespace app {

AppNotification to_domain(const NotificationModel& model);
PaginatedNotifications to_domain(const NotificationsListDto& dto);
// Drops the template id, the sent, creation and update times, the author's
// id and the notification id.
NotificationBroadcast to_domain(const BroadcastModel& model);
PaginatedBroadcasts to_domain(const BroadcastsListDto& dto);
// Drops the body format, the author and the creation time.
BroadcastTemplate to_domain(const BroadcastTemplateModel& model);
PaginatedBroadcastTemplates to_domain(const BroadcastTemplatesListDto& dto);
// Keeps the recipients, the total and the page count.
PaginatedBroadcastRecipients to_domain(const BroadcastRecipientsListDto& dto);

}  // namespace app
