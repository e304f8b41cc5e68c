/*
 * Turns one workspace with its plan, subscription and owner into the texts of a list row. The
 * cells are built from the loaded detail alone, apart from the public number, which the caller
 * passes in when it knows it. A missing value mostly becomes "-", so a cell does not tell why it
 * is missing.
 */
#include "app/controller/apps/workspace/workspace_rows.h"

#include <cstdio>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/helpers/services/localizations/localization_extension.h"

namespace app {

std::string format_workspace_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm") : std::string("-");
}

std::string format_tariff_expires(const std::optional<DateTime>& time) {
  if (!time) return "-";
  // A year of 9999 or later stands for no end: 9999-12-31 gives the unlimited text, while
  // 2030-01-05 is printed as a date.
  if (civil_time(*time).year >= 9999) return tr("workspace_tariff_unlimited");
  return format_workspace_time(time);
}

WorkspaceRowCells workspace_row_cells(const WorkspaceDetail& detail,
                                      std::optional<std::int64_t> public_number) {
  const Workspace& w = detail.workspace;
  WorkspaceRowCells cells;
  cells.name = w.name;
  if (public_number)
    cells.name += "  " + tr("workspace_public_no", {{"number", std::to_string(*public_number)}});
  cells.description = w.description;
  // Two codes give "adm_block,deleted"; these are codes, not translated texts.
  for (const auto& code : workspace_status_codes(w)) {
    if (!cells.status.empty()) cells.status += ',';
    cells.status += code;
  }
  cells.action = w.id;
  cells.owner_email = detail.owner_email.empty() ? "-" : detail.owner_email;
  cells.tariff = detail.plan ? detail.plan->name : "-";
  if (detail.subscription && detail.subscription->pending_plan_id) cells.tariff += " →";
  // No subscription and a subscription without an end date both show "-".
  cells.tariff_expires = format_tariff_expires(detail.subscription ? detail.subscription->expires_at
                                                                   : std::optional<DateTime>());
  cells.plan_price = detail.plan ? detail.plan->price : "-";
  cells.max_members =
      detail.plan && detail.plan->max_members ? std::to_string(*detail.plan->max_members) : std::string("-");
  cells.member_count = std::to_string(detail.members_total);
  cells.created_at = format_workspace_time(w.created_at);
  return cells;
}

}  // namespace app
