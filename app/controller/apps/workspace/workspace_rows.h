// The cells of one workspaces table row, as texts: what the table shows of a
// WorkspaceDetail. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/domain/entities/workspace.h"

namespace app {

// Local time as "2025-03-07 09:05"; "-" without a time.
std::string format_workspace_time(const std::optional<DateTime>& time);
// "-" without a time; the text of "workspace_tariff_unlimited" from the
// stored year 9999 on; else as format_workspace_time.
std::string format_tariff_expires(const std::optional<DateTime>& time);

struct WorkspaceRowCells {
  std::string name;
  std::string description;
  std::string status;  // the status codes joined by ","
  std::string action;  // the workspace id
  std::string owner_email;
  std::string tariff;
  std::string tariff_expires;
  std::string plan_price;
  std::string max_members;
  std::string member_count;
  std::string created_at;
};

WorkspaceRowCells workspace_row_cells(const WorkspaceDetail& detail,
                                      std::optional<std::int64_t> public_number);

}  // namespace app
