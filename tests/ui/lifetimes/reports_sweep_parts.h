// The reports catalogue as the sweep's cases reach it
// (tests/ui/lifetimes/dialog_sweep.h): a launch by its row, the period
// dialog's answer and what the catalogue may leave busy.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/view/apps/workspace/reports/ws_report_dialog.h"
#include "app/view/apps/workspace/reports/ws_reports_screen.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"

namespace test::reports_sweep {

using test::DialogSweep;

inline std::string reports_busy(DialogSweep&, Gtk::Widget& screen) {
  return dynamic_cast<app::WsReportsScreen&>(screen).controller().loading() ? "a report is still loading; "
                                                                            : "";
}

inline bool launch_report(DialogSweep& t, Gtk::Widget& screen, const char* title_key) {
  app::MyContainer* row = dynamic_cast<app::WsReportsScreen&>(screen).page().row(title_key);
  if (!row) {
    ADD_FAILURE() << "no report " << title_key;
    return false;
  }
  t.settled(screen);
  row->tap();
  return true;
}

inline bool apply_period(DialogSweep& t) {
  app::ReportPeriodContent* period = test::reference_sweep::on_top<app::ReportPeriodContent>(t);
  if (!period) return false;
  test::click_button(period->apply_button());
  return true;
}

}  // namespace test::reports_sweep
