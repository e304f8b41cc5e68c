/*
 * Combines an inbox entry with its optional row of the broadcast report into the values a delivery
 * view displays. Each accessor decides for itself which of the two sources wins, so all of them
 * also work while the report's row is absent. The free functions turn one reported device into
 * table cells and a key.
 */
#include "app/controller/apps/admin/admin_inbox_delivery.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr const char* kDash = "\u2014";

// Blank means empty after trimming, but text that isn't blank is returned untrimmed; callers
// wanting it clean trim it first.
std::string or_dash(const std::string& text) {
  return text::trim(text).empty() ? std::string(kDash) : text;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> AdminInboxDelivery::lookup() const {
  if (!entry.is_admin_broadcast()) return std::nullopt;
  std::string broadcast = text::trim(entry.entity_id);
  std::string user = text::trim(entry.recipient_user_id);
  if (broadcast.empty() || user.empty()) return std::nullopt;
  return std::pair{std::move(broadcast), std::move(user)};
}

std::string AdminInboxDelivery::recipient_label() const {
  // An address of spaces alone counts as missing and falls through to the next source. The final
  // fallback, the user id, is returned as stored, even when empty.
  if (const std::string own = text::trim(entry.recipient_email); !own.empty()) return own;
  if (recipient)
    if (const std::string reported = text::trim(recipient->email); !reported.empty()) return reported;
  return entry.recipient_user_id;
}

std::optional<DateTime> AdminInboxDelivery::read_at() const {
  if (recipient && recipient->read_at) return recipient->read_at;
  return entry.read_at;
}

std::optional<std::string> AdminInboxDelivery::push_status() const {
  if (!recipient || recipient->push_status.empty()) return std::nullopt;
  return recipient->push_status;
}

std::vector<std::string> admin_inbox_device_cells(const BroadcastReportDevice& device) {
  return {broadcast_platform_label(device.platform), or_dash(text::trim(device.app_version)),
          or_dash(device.language), format_issue_date(device.updated_at),
          device.push_eligible ? tr("admin_inbox_eligible_yes") : tr("admin_inbox_eligible_no")};
}

// The parts go in raw, and a missing update time leaves the end empty: platform "ios" with version
// "1.2" gives "ios|1.2|".
std::string admin_inbox_device_key(const BroadcastReportDevice& device) {
  return device.platform + "|" + device.app_version + "|" +
         (device.updated_at ? std::to_string(device.updated_at->micros) : std::string());
}

}  // namespace app
