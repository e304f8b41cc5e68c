// Every screen writes a moment one of two ways: a date, or a date with its
// time. Each formatter the screens use gives one of them for the same
// moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "app/controller/apps/admin/user_audit_controller.h"
#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/workspace/reports/report_tables.h"
#include "app/controller/apps/workspace/supply_plan_substitutions.h"
#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/controller/documents/documents_dialog_controller.h"
#include "app/controller/profile/account_deletion_rules.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/view/notifications/notifications_inbox_panel.h"

namespace {

TEST(ShownDates, OneFormatForADateAndOneForADateWithItsTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 4 March 2026, 05:06:07.089 UTC.
  const app::DateTime at{1772600767089000, true};
  EXPECT_EQ(app::shown_date(at), "04.03.2026");
  EXPECT_EQ(app::shown_date_time(at), "04.03.2026 05:06");

  using Formatter = std::function<std::string(const std::optional<app::DateTime>&)>;
  const std::pair<const char*, Formatter> with_time[] = {
      {"legal", app::format_legal_date_time},
      {"issues", app::format_issue_date},
      {"inbox", app::format_inbox_date},
      {"workspaces", app::format_workspace_time},
      {"reports", app::format_report_date_time},
      {"substitutions", app::format_substitution_time},
      {"documents", app::document_upload_time},
      {"user audit", app::UserAuditController::format_time},
      {"catalogue tables", [](const std::optional<app::DateTime>& t) { return app::unit_table_time(t); }},
      {"catalogue dialogs", app::catalog_dialog_time},
      {"subscription end",
       [](const std::optional<app::DateTime>& t) { return app::format_subscription_end(*t); }},
  };
  for (const auto& [screen, format] : with_time) EXPECT_EQ(format(at), "04.03.2026 05:06") << screen;
  EXPECT_EQ(app::format_legal_date(at), "04.03.2026") << "legal";
}

}  // namespace
