// The text a desktop notification carries back when it is clicked, and the
// inbox item rebuilt from it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/domain/entities/notification.h"

namespace app {

using NotificationOpenMap = std::map<std::string, std::string>;

// A compact JSON object of the strings "id", "entity_id", "entity_type",
// "type", "audience", "title" and "body", in that order; non-ASCII letters
// are written as they are.
std::string encode_os_notification_payload(const AppNotification& item);
// Exactly the seven keys (empty text for an absent or null member; other
// values in their JSON text form); an empty map for blank text, broken
// JSON or anything but an object.
NotificationOpenMap decode_os_notification_payload(std::string_view payload);
// The item of a map; an absent "type" is "admin_broadcast", an absent
// "entity_type" "notification_broadcast"; active unless "is_active" is
// "false".
AppNotification notification_from_open_map(const NotificationOpenMap& map);
bool is_broadcast_inbox_target(std::string_view entity_type, std::string_view type);

}  // namespace app
