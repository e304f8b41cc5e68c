// The notifications service's replies as the wire carries them. These
// models have no JSON form: the network log writes the protocol messages.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/date_time.h"

namespace quenlo {
// Forward declarations are enough, as the messages are only taken by reference below; the
// generated protobuf header is needed just where from_proto is defined.
class Notification;
class NotificationsListResponse;
class Broadcast;
class BroadcastResponse;
class BroadcastsListResponse;
class BroadcastTemplate;
class BroadcastTemplateResponse;
class BroadcastTemplatesListResponse;
class BroadcastRecipientsListResponse;
class BroadcastReportResponse;
}  // namespace quenlo

namespace app {

// One notification as received. Its texts are plain strings, so one the server left out is ""
// here; only the times can be none.
struct NotificationModel {
  std::string id;
  std::string type;
  std::string audience;
  std::string workspace_id;
  std::string entity_type;
  std::string entity_id;
  std::string actor_user_id;
  std::string actor_email;
  std::string title;
  std::string body;
  // Copied from the message and not worked out from resolved_at, so code must not assume that the
  // two agree.
  bool is_active = false;
  std::string resolved_by;
  std::string resolved_email;
  std::optional<DateTime> resolved_at;
  std::optional<DateTime> created_at;
  std::optional<DateTime> read_at;
  std::string language;
  std::string recipient_user_id;
  std::string recipient_email;

  static NotificationModel from_proto(const quenlo::Notification& message);
  bool operator==(const NotificationModel&) const = default;
};

// One page of notifications. The four counters are the server's figures, and notifications.size()
// is the number of rows on this page, which need not equal total.
struct NotificationsListDto {
  std::vector<NotificationModel> notifications;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static NotificationsListDto from_proto(const quenlo::NotificationsListResponse& reply);
  bool operator==(const NotificationsListDto&) const = default;
};

// A broadcast with its texts per locale: title and body are maps, where a notification has one
// title, one body and a language beside them.
struct BroadcastModel {
  std::string id;
  std::string template_id;
  LocaleMap title;
  LocaleMap body;
  std::string body_format;
  std::string target;
  // In the order sent, with no check for empty or repeated ids.
  std::vector<std::string> user_ids;
  // send_at and sent_at are separate wire fields; neither is derived from the other or from
  // status.
  std::optional<DateTime> send_at;
  std::optional<DateTime> sent_at;
  std::string status;
  std::string created_by;
  std::string created_by_email;
  std::string notification_id;
  // The server's count, not the size of user_ids.
  std::int64_t recipient_count = 0;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::vector<std::string> platforms;  // sanitized
  // A text copied unchanged; nothing here reads it as a number or orders by it.
  std::string version;

  static BroadcastModel from_proto(const quenlo::Broadcast& message);
  // The reply's `broadcast`.
  static BroadcastModel from_reply(const quenlo::BroadcastResponse& reply);
  // Compares all fields, updated_at and version included, so two reads of one broadcast can differ
  // even where their texts match.
  bool operator==(const BroadcastModel&) const = default;
};

struct BroadcastsListDto {
  std::vector<BroadcastModel> broadcasts;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static BroadcastsListDto from_proto(const quenlo::BroadcastsListResponse& reply);
  bool operator==(const BroadcastsListDto&) const = default;
};

// Shares the texts, format, target and platforms with BroadcastModel, but has a name and carries
// no schedule, status or recipients.
struct BroadcastTemplateModel {
  std::string id;
  std::string name;
  LocaleMap title;
  LocaleMap body;
  std::string body_format;
  std::string target;
  std::string created_by;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::vector<std::string> platforms;  // sanitized
  std::string version;

  static BroadcastTemplateModel from_proto(const quenlo::BroadcastTemplate& message);
  // The reply's `template`.
  static BroadcastTemplateModel from_reply(const quenlo::BroadcastTemplateResponse& reply);
  bool operator==(const BroadcastTemplateModel&) const = default;
};

struct BroadcastTemplatesListDto {
  std::vector<BroadcastTemplateModel> templates;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static BroadcastTemplatesListDto from_proto(const quenlo::BroadcastTemplatesListResponse& reply);
  bool operator==(const BroadcastTemplatesListDto&) const = default;
};

// Recipients without a user id are dropped.
struct BroadcastRecipientsListDto {
  std::vector<BroadcastInboxRecipient> users;
  // Counters as sent, not lowered for dropped rows, so users can be shorter than limit even when
  // the server filled the page.
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static BroadcastRecipientsListDto from_proto(const quenlo::BroadcastRecipientsListResponse& reply);
  bool operator==(const BroadcastRecipientsListDto&) const = default;
};

// The report's rows (those without a user id dropped) and its page count;
// the summary, the other counters and the platform statistics are not kept.
struct BroadcastReportPageDto {
  std::vector<BroadcastReportRecipient> users;
  // The way to tell where the report ends: an empty users doesn't prove it, since a page may have
  // had all its rows dropped.
  std::int64_t total_pages = 0;

  static BroadcastReportPageDto from_proto(const quenlo::BroadcastReportResponse& reply);
  bool operator==(const BroadcastReportPageDto&) const = default;
};

}  // namespace app
