// The dialogs of a report launch: the period dialog (two dates, the start
// never after the end, the end never after today) and the report dialog
// (the launch's lines, the table, "save" as a spreadsheet and "cancel").
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/controller/apps/workspace/reports/ws_reports_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_container.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"
#include "app/helpers/widgets/ws_report_tables.h"

namespace app {

class LocalStorage;
struct PlatformFiles;

// The period dialog's content: from 30 days before `today` to `today`.
class ReportPeriodContent : public Gtk::Box {
 public:
  ReportPeriodContent(DialogHandle<ReportDateRange> dialog, ReportDay today);
  ~ReportPeriodContent() override;

  const ReportDateRange& range() const noexcept { return range_; }
  MyContainer& from_field() noexcept { return *from_; }
  MyContainer& to_field() noexcept { return *to_; }
  FormPrimaryButton& apply_button() noexcept { return buttons_->save(); }
  void apply();

 private:
  static Task<void> pick(ReportPeriodContent* self, bool start);
  MyContainer* date_field(const char* label_key, MyText*& value, bool start);
  void refresh();

  DialogHandle<ReportDateRange> dialog_;
  ReportDay today_;
  ReportDateRange range_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyContainer* from_ = nullptr;
  MyContainer* to_ = nullptr;
  MyText* from_value_ = nullptr;
  MyText* to_value_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

Task<std::optional<ReportDateRange>> show_report_period_dialog(Gtk::Widget& context, ReportDay today);

// Today in the local time zone.
ReportDay report_today();

// What the report dialog's "save" needs.
struct ReportDialogServices {
  LocalStorage* storage = nullptr;  // the column widths; none: not kept
  PlatformFiles* files = nullptr;   // the save dialog; none: no saving
};

// The report dialog's body: the context lines, the table and the buttons,
// which stand one above the other below 600 pixels of width.
class WsReportDialogBody : public Gtk::Box {
 public:
  static constexpr int kNarrow = 600;

  WsReportDialogBody(ReportShown shown, ReportDialogServices services, std::function<void()> close);
  ~WsReportDialogBody() override;

  ReportTableView& table() noexcept { return *result_.table; }
  FormOutlinedButton& save_button() noexcept { return *save_; }
  FormPrimaryButton& cancel_button() noexcept { return *cancel_; }
  const std::vector<MyText*>& context_lines() const noexcept { return lines_; }
  bool narrow() const noexcept { return buttons_.get_orientation() == Gtk::ORIENTATION_VERTICAL; }
  bool exporting() const noexcept { return exporting_; }
  // Starts the export (ignored while one runs).
  void save();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  static Task<void> export_report(WsReportDialogBody* self);

  ReportShown shown_;
  ReportDialogServices services_;
  ReportTableResult result_;
  std::vector<MyText*> lines_;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 16};
  FormOutlinedButton* save_ = nullptr;
  FormPrimaryButton* cancel_ = nullptr;
  bool exporting_ = false;
  sigc::connection relayout_;
  UiScope scope_;  // last: dies first
};

Task<void> show_ws_report_dialog(Gtk::Widget& context, ReportShown shown, ReportDialogServices services);

}  // namespace app
