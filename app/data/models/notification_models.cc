/*
 * Turns notification, broadcast, template and report replies into plain structs. Each kind of row
 * has one conversion, and the list replies run it row by row and copy the server's paging counters
 * beside the rows. Platform lists of broadcasts and templates are sanitized on the way in, so
 * those models don't hold the list exactly as sent. The recipient and report pages skip rows
 * without a user id, so they can hold fewer rows than the reply.
 */
#include "app/data/models/notification_models.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/notifications.pb.h"

namespace app {
namespace {

// A protobuf map iterates in no fixed order, so nothing may depend on the order in which the
// entries are inserted here.
LocaleMap locale_map_of(const google::protobuf::Map<std::string, std::string>& map) {
  return LocaleMap(map.begin(), map.end());
}

std::vector<std::string> texts_of(const google::protobuf::RepeatedPtrField<std::string>& list) {
  // The iterators don't convert to strings, so the braces pick the range constructor: one element
  // per text, not a list of two.
  return {list.begin(), list.end()};
}

BroadcastReportDevice report_device_from_proto(const quenlo::BroadcastReportDevice& d) {
  // Filled by position, so a change to the field order of BroadcastReportDevice has to be matched
  // here.
  return {d.platform(), d.app_version(), d.language(), ts_to_date(d.updated_at()), d.push_eligible()};
}

// The row's inbox time, push time and push error are not kept.
BroadcastReportRecipient report_recipient_from_proto(const quenlo::BroadcastReportUser& u) {
  BroadcastReportRecipient r;
  r.user_id = u.user_id();
  r.email = u.email();
  r.read_at = ts_to_date(u.read_at());
  r.push_status = u.push_status();
  r.devices.reserve(static_cast<std::size_t>(u.devices_size()));
  // A recipient without devices is still kept, with an empty list.
  for (const auto& d : u.devices()) r.devices.push_back(report_device_from_proto(d));
  return r;
}

}  // namespace

// Apart from the three times, which go through ts_to_date, the fields are copied as sent.
NotificationModel NotificationModel::from_proto(const quenlo::Notification& n) {
  NotificationModel m;
  m.id = n.id();
  m.type = n.type();
  m.audience = n.audience();
  m.workspace_id = n.workspace_id();
  m.entity_type = n.entity_type();
  m.entity_id = n.entity_id();
  m.actor_user_id = n.actor_user_id();
  m.actor_email = n.actor_email();
  m.title = n.title();
  m.body = n.body();
  m.is_active = n.is_active();
  m.resolved_by = n.resolved_by();
  m.resolved_email = n.resolved_email();
  m.resolved_at = ts_to_date(n.resolved_at());
  m.created_at = ts_to_date(n.created_at());
  m.read_at = ts_to_date(n.read_at());
  m.language = n.language();
  m.recipient_user_id = n.recipient_user_id();
  m.recipient_email = n.recipient_email();
  return m;
}

NotificationsListDto NotificationsListDto::from_proto(const quenlo::NotificationsListResponse& reply) {
  NotificationsListDto dto;
  dto.notifications.reserve(static_cast<std::size_t>(reply.notifications_size()));
  for (const auto& n : reply.notifications()) dto.notifications.push_back(NotificationModel::from_proto(n));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

BroadcastModel BroadcastModel::from_proto(const quenlo::Broadcast& b) {
  BroadcastModel m;
  m.id = b.id();
  m.template_id = b.template_id();
  m.title = locale_map_of(b.title());
  m.body = locale_map_of(b.body());
  m.body_format = b.body_format();
  m.target = b.target();
  m.user_ids = texts_of(b.user_ids());
  m.send_at = ts_to_date(b.send_at());
  m.sent_at = ts_to_date(b.sent_at());
  m.status = b.status();
  m.created_by = b.created_by();
  m.created_by_email = b.created_by_email();
  m.notification_id = b.notification_id();
  m.recipient_count = b.recipient_count();
  m.created_at = ts_to_date(b.created_at());
  m.updated_at = ts_to_date(b.updated_at());
  // The repeated field becomes a plain vector first and is then sanitized, so operator== compares
  // the sanitized lists.
  m.platforms = sanitize_broadcast_platforms(texts_of(b.platforms()));
  m.version = b.version();
  return m;
}

BroadcastModel BroadcastModel::from_reply(const quenlo::BroadcastResponse& reply) {
  // A reply without a broadcast reads as protobuf's default message; nothing here reports it, and
  // the model simply has an empty id.
  return from_proto(reply.broadcast());
}

BroadcastsListDto BroadcastsListDto::from_proto(const quenlo::BroadcastsListResponse& reply) {
  BroadcastsListDto dto;
  dto.broadcasts.reserve(static_cast<std::size_t>(reply.broadcasts_size()));
  for (const auto& b : reply.broadcasts()) dto.broadcasts.push_back(BroadcastModel::from_proto(b));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

BroadcastTemplateModel BroadcastTemplateModel::from_proto(const quenlo::BroadcastTemplate& t) {
  BroadcastTemplateModel m;
  m.id = t.id();
  m.name = t.name();
  m.title = locale_map_of(t.title());
  m.body = locale_map_of(t.body());
  m.body_format = t.body_format();
  m.target = t.target();
  m.created_by = t.created_by();
  m.created_at = ts_to_date(t.created_at());
  m.updated_at = ts_to_date(t.updated_at());
  // Uses the same sanitizer as a broadcast's platforms, so both models follow one rule.
  m.platforms = sanitize_broadcast_platforms(texts_of(t.platforms()));
  m.version = t.version();
  return m;
}

BroadcastTemplateModel BroadcastTemplateModel::from_reply(const quenlo::BroadcastTemplateResponse& reply) {
  // Protobuf's C++ generator adds an underscore to a field name that is a C++ keyword, hence
  // template_() for the field `template`.
  return from_proto(reply.template_());
}

BroadcastTemplatesListDto BroadcastTemplatesListDto::from_proto(
    const quenlo::BroadcastTemplatesListResponse& reply) {
  BroadcastTemplatesListDto dto;
  dto.templates.reserve(static_cast<std::size_t>(reply.templates_size()));
  for (const auto& t : reply.templates()) dto.templates.push_back(BroadcastTemplateModel::from_proto(t));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

BroadcastRecipientsListDto BroadcastRecipientsListDto::from_proto(
    const quenlo::BroadcastRecipientsListResponse& reply) {
  BroadcastRecipientsListDto dto;
  for (const auto& u : reply.users()) {
    // The counters below are not corrected for skipped rows: with three rows sent, one of them
    // without an id, users holds two while total stays as the server gave it.
    if (u.user_id().empty()) continue;
    dto.users.push_back({u.user_id(), u.email(), u.name()});
  }
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

BroadcastReportPageDto BroadcastReportPageDto::from_proto(const quenlo::BroadcastReportResponse& reply) {
  BroadcastReportPageDto dto;
  for (const auto& u : reply.users()) {
    // Tested before the conversion, so the devices of a skipped row are not converted either.
    if (u.user_id().empty()) continue;
    dto.users.push_back(report_recipient_from_proto(u));
  }
  dto.total_pages = reply.total_pages();
  return dto;
}

}  // namespace app
