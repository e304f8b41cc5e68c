/*
 * Packs a notification into a JSON string for the system's notification and turns that string back
 * into a map and then into an AppNotification. Only the seven fields in kKeys make the round trip;
 * the others are read from the map when some other source filled them.
 */
#include "app/helpers/services/notifications/notification_payload.h"

#include <nlohmann/json.hpp>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr const char* kKeys[] = {"id", "entity_id", "entity_type", "type", "audience", "title", "body"};

// The fallback stands in only for an absent key; a key present with an empty value stays empty.
std::string value_of(const NotificationOpenMap& map, const std::string& key, std::string fallback = {}) {
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

}  // namespace

std::string encode_os_notification_payload(const AppNotification& item) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["id"] = item.id;
  object["entity_id"] = item.entity_id;
  object["entity_type"] = item.entity_type;
  object["type"] = item.type;
  object["audience"] = item.audience;
  object["title"] = item.title;
  object["body"] = item.body;
  // Invalid UTF-8 is replaced rather than refused.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Blank, malformed or non-object input gives an empty map. An object gives all seven keys, with ""
// for the missing ones, and its other keys are dropped.
NotificationOpenMap decode_os_notification_payload(std::string_view payload) {
  NotificationOpenMap map;
  if (text::trim(std::string(payload)).empty()) return map;
  const nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return map;
  for (const char* key : kKeys) {
    const auto it = parsed.find(key);
    if (it == parsed.end() || it->is_null()) {
      map[key] = "";
    } else if (it->is_string()) {
      map[key] = it->get<std::string>();
    } else {
      // Other types keep their JSON form, so an id of 42 becomes "42".
      map[key] = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  return map;
}

// The defaults for type and entity_type apply to an empty map, but not to a decoded object, where
// both keys exist.
AppNotification notification_from_open_map(const NotificationOpenMap& map) {
  AppNotification n;
  n.id = value_of(map, "id");
  n.type = value_of(map, "type", "admin_broadcast");
  n.audience = value_of(map, "audience");
  n.workspace_id = value_of(map, "workspace_id");
  n.entity_type = value_of(map, "entity_type", "notification_broadcast");
  n.entity_id = value_of(map, "entity_id");
  n.actor_user_id = value_of(map, "actor_user_id");
  n.actor_email = value_of(map, "actor_email");
  n.title = value_of(map, "title");
  n.body = value_of(map, "body");
  // Only the exact text "false" makes it inactive; an absent key means active.
  n.is_active = value_of(map, "is_active") != "false";
  return n;
}

// Either field alone is enough to make it a broadcast.
bool is_broadcast_inbox_target(std::string_view entity_type, std::string_view type) {
  return type == "admin_broadcast" || entity_type == "notification_broadcast";
}

}  // namespace app
