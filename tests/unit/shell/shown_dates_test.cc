// Each screen writes its moments in its own form. One table: for each screen,
// the formatter it calls, a known instant and the exact text it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/user_audit_controller.h"
#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/workspace/reports/report_tables.h"
#include "app/controller/apps/workspace/supply_plan_substitutions.h"
#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/controller/documents/documents_dialog_controller.h"
#include "app/controller/profile/account_deletion_rules.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/tariffs_table_box.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using Shown = std::function<std::string(const app::DateTime&)>;

// One row of the table. Shown holds free functions, a static member function and lambdas alike, so
// a screen that builds a whole card or table row fits beside one whose formatter takes just the
// moment.
struct Case {
  const char* screen;
  Shown shown;
  std::string expected;
};

// Makes a std::string of the cell, so the lambdas below can join cells with + and return text that
// does not depend on their local row.
std::string cell(const app::TableRow& row, const char* field) {
  return std::string(row.text(field));
}

TEST(ShownDates, EachScreenWritesItsMomentsInItsOwnForm) {
  // Local time three hours ahead of UTC, with no summer time.
  setenv("TZ", "<+03>-3", 1);
  // POSIX counts the offset westwards, so "-3" means three hours east of UTC. tzset makes the C
  // library take up the new TZ; localtime_r is not bound to reread it by itself.
  tzset();
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("ru"))));
  // The billing rows expect Russian words around the date, so the Russian tables must be loaded
  // and installed before the formatters run.
  app::CurrentTranslator current(translator);

  // 7 March 2025, 06:05:02.089 UTC: 09:05:02.089 local.
  const app::DateTime at = app::DateTime::in_utc(1741327502089000);
  // The same moment plus 123 microseconds. Where a screen shows a fraction, it has three digits if
  // the microseconds end in 000 (".089") and six otherwise (".089123").
  const app::DateTime at_micros = app::DateTime::in_utc(1741327502089123);
  // 6 March 2025, 22:30 UTC: already 7 March in local time.
  const app::DateTime late_evening = app::DateTime::in_utc(1741300200000000);

  // This table keeps the date as held, without a shift to local time: 22:30 UTC on 6 March is
  // 01:30 on 7 March locally, yet the expected text is 2025-03-06.
  const auto org_cells = [](const app::DateTime& t) {
    app::Org org;
    org.ogrn_date = t;
    org.registration_date = t;
    const app::TableRow row = app::org_table_row(org, false);
    return cell(row, "ogrn_date") + " | " + cell(row, "registration_date");
  };
  // Unlike the organisation dates, these are shifted to local time: 06:05:02 UTC is expected as
  // 09:05:02.
  const auto unit_cells = [](const app::DateTime& t) {
    app::Unit unit;
    unit.created_at = t;
    unit.updated_at = t;
    const app::TableRow row = app::unit_table_row(unit, false);
    return cell(row, "created_at") + " | " + cell(row, "updated_at");
  };
  const auto product_cells = [](const app::DateTime& t) {
    app::Product product;
    product.created_at = t;
    const app::TableRow row = app::product_table_row(product, false);
    return cell(row, "created_at");
  };
  const auto billing_plan_line = [](const app::DateTime& t) {
    app::AdminBillingCard card;
    card.plan_name = "Pro";
    card.subscription_expires_at = t;
    // The plan is expected on the fourth line of the card, so a line added above it moves this
    // index. at() throws if the card has fewer lines, which fails the test instead of reading past
    // the end.
    return app::billing_card_lines(card).at(3);
  };

  // The lambdas with an unnamed parameter ignore the moment passed by the loop and use
  // late_evening or at_micros, captured by reference; both live until the test ends.
  const std::vector<Case> cases = {
      {"workspaces table, card, payments, members, invitations", app::format_workspace_time,
       "2025-03-07 09:05"},
      {"stock journal table and entry dialog", app::unit_table_time, "2025-03-07 09:05:02"},
      {"product journal", app::product_journal_time, "2025-03-07 09:05:02"},
      {"products table", product_cells, "2025-03-07 09:05:02"},
      {"units tables", unit_cells, "2025-03-07 09:05:02 | 2025-03-07 09:05:02"},
      {"tariff table", app::tariff_local_time, "2025-03-07 09:05"},
      {"substitutions", app::format_substitution_time, "2025-03-07 09:05"},
      {"documents", app::document_upload_time, "2025-03-07 09:05"},
      {"user and organisation dialogs' date rows", app::catalog_dialog_time, "07/03/2025 09:05:02"},
      {"organisations table, as held", [&](const app::DateTime&) { return org_cells(late_evening); },
       "2025-03-06 | 2025-03-06"},
      {"self-deletion form", app::format_subscription_end, "2025-03-07 09:05:02.089"},
      {"self-deletion form, microseconds",
       [&](const app::DateTime&) { return app::format_subscription_end(at_micros); },
       "2025-03-07 09:05:02.089123"},
      {"billing hold card", billing_plan_line, "Тариф: Pro, до 2025-03-07 09:05:02.089"},
      {"billing hold card, microseconds", [&](const app::DateTime&) { return billing_plan_line(at_micros); },
       "Тариф: Pro, до 2025-03-07 09:05:02.089123"},
      {"legal documents", app::format_legal_date_time, "07.03.2025 09:05"},
      {"legal documents, a day", app::format_legal_date, "07.03.2025"},
      {"issues", app::format_issue_date, "07.03.2025 09:05"},
      {"notifications", app::format_inbox_date, "07.03.2025 09:05"},
      {"reports", app::format_report_date_time, "07.03.2025 09:05"},
      {"user audit", app::UserAuditController::format_time, "07.03.2025 09:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown(at), c.expected) << c.screen;

  // Two journal entries made in the same minute show different times.
  EXPECT_NE(app::unit_table_time(at), app::unit_table_time(app::DateTime::in_utc(at.micros + 30'000'000)));
}

TEST(ShownDates, APatternWritesTheFieldsItNames) {
  // TZ belongs to the whole process, so a zone set by another test would still hold here.
  setenv("TZ", "UTC", 1);
  tzset();
  // 9 January 0987, 01:02:03.004 UTC: every field below ten, a short year.
  const app::DateTime at = app::DateTime::in_utc(-31019756276996000);
  // The count is negative: -31019756276.996 seconds must be rounded down to -31019756277, which
  // leaves .004. Cutting towards zero would give second 04 and a negative fraction.
  EXPECT_EQ(app::local_date_text(at, "y-MM-dd HH:mm:ss.SSS"), "987-01-09 01:02:03.004");
  EXPECT_EQ(app::local_date_text(at, "dd.MM.yyyy"), "09.01.0987");
  // A single y is a field and writes the year without padding, where yyyy pads it to 0987. Single
  // H and m are copied as they stand.
  EXPECT_EQ(app::local_date_text(at, "dd/MM/y H:m"), "09/01/987 H:m") << "a letter alone is no field";
}

}  // namespace
