// What the delivery dialog of one administrators' inbox entry shows: the
// entry with, for a broadcast, its recipient's row of the broadcast report
// (read time, push status, registered devices). No GTK.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/domain/entities/broadcast.h"
#include "app/domain/entities/notification.h"

namespace app {

struct AdminInboxDelivery {
  AppNotification entry;
  std::optional<BroadcastReportRecipient> recipient;
  bool loading = false;

  // The broadcast id and the user id to find in the report, both trimmed;
  // none unless the entry is a broadcast naming both.
  std::optional<std::pair<std::string, std::string>> lookup() const;
  // The entry's e-mail, else the report's, else the entry's user id.
  std::string recipient_label() const;
  // The report's read time wins over the entry's.
  std::optional<DateTime> read_at() const;
  // A broadcast or an entry linked to a user issue has content to open.
  bool can_view() const { return entry.is_admin_broadcast() || entry.links_to_user_issue(); }
  // The push status when the report has one.
  std::optional<std::string> push_status() const;
};

// The cells of one device row: platform, version, language, update time,
// push eligibility; "—" for what is blank.
std::vector<std::string> admin_inbox_device_cells(const BroadcastReportDevice& device);
// Platform, version and update time joined by "|".
std::string admin_inbox_device_key(const BroadcastReportDevice& device);

}  // namespace app
