/*
 * Implements two dialogs: one picks a report period, the other shows a finished report and saves
 * it to an xlsx file. The period content holds one range that starts with a default, is changed
 * through the date picker and is handed over on apply. The report body builds its table once and
 * keeps the result, so an export writes the headers and rows that were built for display. Picking
 * and exporting run as tasks in the scope of their widget, and export errors go to the notifier.
 */
#include "app/view/apps/workspace/reports/ws_report_dialog.h"

#include <gtkmm/image.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/report_xlsx_exporter.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_spacing.h"
#include "app/helpers/widgets/picker_dialogs.h"

namespace app {
namespace {

// Distance between the two ends, not the number of days covered: with today at 2024-03-31 the
// range starts at 2024-03-01, which is 31 days counting both ends.
constexpr long long kPeriodDays = 30;
// Bounds the start only; the end is bounded by the start.
const CalendarDate kEarliest{2020, 1, 1};

// The report's day type and the calendar's hold the same three numbers. Date arithmetic and the
// picker work on CalendarDate, so values are converted on the way in and out.
CalendarDate calendar(const ReportDay& d) {
  return {d.year, d.month, d.day};
}
ReportDay report_day(const CalendarDate& d) {
  return {d.year, d.month, d.day};
}

// Without a registered notifier the error is dropped and the user sees no message.
void show_export_failure(std::exception_ptr error) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) {
    l.get<AppTooltipNotifier>().show_error_from_exception(error, "ws_report.export.failed");
  }
}

}  // namespace

ReportDay report_today() {
  return report_day(CalendarDate::today());
}

// --- the period dialog -------------------------------------------------------

ReportPeriodContent::ReportPeriodContent(DialogHandle<ReportDateRange> dialog, ReportDay today)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      dialog_(std::move(dialog)),
      today_(today),
      range_{report_day(calendar(today).add_days(-kPeriodDays)), today} {
  row_.set_homogeneous(true);
  // date_field also sets the label pointer passed to it, so both calls must come before refresh,
  // which writes through those pointers.
  from_ = date_field("rpt_period_from", from_value_, true);
  to_ = date_field("rpt_period_to", to_value_, false);
  row_.pack_start(*from_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_start(*to_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(row_, Gtk::PACK_SHRINK);
  pack_start(*MySpacing::height(20), Gtk::PACK_SHRINK);
  buttons_ = build_save_cancel_buttons(UiText::key("rpt_apply"));
  buttons_->set_state([this] { apply(); }, [this] { dialog_.dismiss(); }, false);
  buttons_->set_halign(Gtk::ALIGN_CENTER);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  refresh();
  show_all();
}

ReportPeriodContent::~ReportPeriodContent() = default;

// Returns the tappable box and hands back the value label through the reference. The label starts
// empty and gets its text from refresh. The start flag is captured by the tap handler and tells
// pick which end of the range to change.
MyContainer* ReportPeriodContent::date_field(const char* label_key, MyText*& value, bool start) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* label = Gtk::make_managed<MyText>(UiText::key(label_key),
                                          MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  label->set_xalign(0);
  value = Gtk::make_managed<MyText>(UiText::plain(""), MyTextOptions{.type = MyTextType::bodyMedium});
  value->set_xalign(0);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->pack_start(*value, Gtk::PACK_EXPAND_WIDGET);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_MENU);
  line->pack_start(*icon, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->pack_start(*line, Gtk::PACK_SHRINK);
  return Gtk::make_managed<MyContainer>(
      box, MyContainerOptions{.padding_all = 12, .bordered = true, .on_tap = [this, start] {
                                scope_.spawn(pick(this, start));
                              }});
}

void ReportPeriodContent::refresh() {
  from_value_->set_value(UiText::plain(report_human_date(range_.from)));
  to_value_->set_value(UiText::plain(report_human_date(range_.to)));
}

// Called by the apply button and by the callback given to FormDialog. It does no checking of its
// own, because pick keeps the two ends in order.
void ReportPeriodContent::apply() {
  dialog_.complete(range_);
}

// Changes one end of the range. With a range of 2024-03-01 to 2024-03-31 and today at 2024-03-31,
// the start may be picked from 2020-01-01 to 2024-03-31 and the end from 2024-03-01 to 2024-03-31.
// The limits are worked out before the picker opens, from the range as it is then.
Task<void> ReportPeriodContent::pick(ReportPeriodContent* self, bool start) {
  // The start stays within 2020-01-01 and the end, the end within the start
  // and today: the period never runs backwards.
  CalendarLimits limits = start ? CalendarLimits{kEarliest, calendar(self->range_.to)}
                                : CalendarLimits{calendar(self->range_.from), calendar(self->today_)};
  const CalendarDate initial = calendar(start ? self->range_.from : self->range_.to);
  auto shown = show_app_date_picker(*self, initial, limits);
  std::optional<CalendarDate> picked = co_await std::move(shown);
  // No date means the picker was left without a choice. The period dialog may also have ended
  // while the picker was up, and then its range must stay as it is.
  if (!picked || !self->dialog_.is_open()) co_return;
  (start ? self->range_.from : self->range_.to) = report_day(*picked);
  self->refresh();
}

// Not a coroutine itself: it passes on the task of show_modal, whose result is the chosen range or
// nothing.
Task<std::optional<ReportDateRange>> show_report_period_dialog(Gtk::Widget& context, ReportDay today) {
  ModalBuilder<ReportDateRange> build = [today](DialogHandle<ReportDateRange> dialog) {
    auto* content = Gtk::make_managed<ReportPeriodContent>(dialog, today);
    FormModalOptions options;
    options.title = UiText::key("rpt_pick_period_title");
    options.sizing = FormModalSizing{.max_width = 420, .min_width = 360, .width = 360, .min_height = 220};
    // The callback holds a plain pointer to the content, which is valid because the content is a
    // managed child of the same dialog.
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(options), [content] { content->apply(); }));
  };
  return show_modal<ReportDateRange>(context, std::move(build));
}

// --- the report dialog -------------------------------------------------------

WsReportDialogBody::WsReportDialogBody(ReportShown shown, ReportDialogServices services,
                                       std::function<void()> close)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), shown_(std::move(shown)), services_(services) {
  // Kept as a member because the export later reads its headers, info lines and rows.
  result_ = build_report_table(shown_.report, shown_.mode, services_.storage);
  // The table's own lines stand in its header; only the launch's are here.
  for (const auto& line : shown_.context_lines) {
    auto* text = Gtk::make_managed<MyText>(UiText::plain(line), MyTextOptions{.type = MyTextType::bodySmall});
    text->set_xalign(0);
    text->set_margin_bottom(4);
    lines_.push_back(text);
    pack_start(*text, Gtk::PACK_SHRINK);
  }
  // The gap belongs to the launch lines; without them the table starts at the top.
  if (!lines_.empty()) pack_start(*MySpacing::height(8), Gtk::PACK_SHRINK);
  // The table is the only child that expands, so extra height goes to it and the buttons keep
  // their size.
  pack_start(*result_.table, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*MySpacing::height(16), Gtk::PACK_SHRINK);
  save_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [this] { save(); }, .label = UiText::key("save"), .width = 200});
  cancel_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = std::move(close), .label = UiText::key("cancel"), .width = 200});
  buttons_.set_halign(Gtk::ALIGN_CENTER);
  buttons_.pack_start(*save_, Gtk::PACK_SHRINK);
  buttons_.pack_start(*cancel_, Gtk::PACK_SHRINK);
  pack_start(buttons_, Gtk::PACK_SHRINK);
  show_all();
}

WsReportDialogBody::~WsReportDialogBody() {
  // The idle handler captures this and is not tied to the widget's life, so a pending one must be
  // removed here.
  relayout_.disconnect();
}

// Stacks the two buttons when the body is narrower than kNarrow and sets them side by side
// otherwise. Nothing is queued when the orientation already fits or a change is pending, so
// repeated allocations during a resize lead to one handler.
void WsReportDialogBody::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const auto wanted =
      allocation.get_width() < kNarrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL;
  if (wanted == buttons_.get_orientation() || relayout_.connected()) return;
  // Not inside the allocation itself: the new arrangement asks for a new size.
  relayout_ = Glib::signal_idle().connect([this] {
    // The width is read again because it may have changed since the handler was queued.
    const auto width = get_allocated_width();
    buttons_.set_orientation(width < kNarrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL);
    buttons_.set_spacing(width < kNarrow ? 12 : 16);
    // Returning false makes the handler run once; the connection then counts as closed and the
    // next change of width can queue a new one.
    return false;
  });
}

// A press during a running export is ignored. The check for the file service is also what allows
// export_report to dereference the pointer.
void WsReportDialogBody::save() {
  if (exporting_ || !services_.files) return;
  scope_.spawn(export_report(this));
}

// Copies the table data into the request instead of moving it, so the report can be saved again.
// The launch's lines come first and the table's own after them: two and three give five info lines
// in that order.
Task<void> WsReportDialogBody::export_report(WsReportDialogBody* self) {
  self->exporting_ = true;
  self->save_->set_loading(true);
  ReportExportRequest request;
  request.headers = self->result_.headers;
  request.info_lines = self->shown_.context_lines;
  request.info_lines.insert(request.info_lines.end(), self->result_.info_lines.begin(),
                            self->result_.info_lines.end());
  request.rows = self->result_.rows;
  // The same title names the file and heads the report.
  request.file_base_name = self->shown_.title;
  request.title = self->shown_.title;
  const DateTime now = DateTime::from_time_point(std::chrono::system_clock::now());
  try {
    // Both the call and the wait stand inside the try block, so an error from either is reported
    // in the same way.
    auto exported = export_report_to_xlsx(std::move(request), *self->services_.files, now);
    const bool written = co_await std::move(exported);
    (void)written;  // cancelled or written: nothing to say either way
  } catch (...) {
    show_export_failure(std::current_exception());
  }
  // Runs after success, cancellation and failure, so the save button becomes usable again each
  // time.
  self->exporting_ = false;
  self->save_->set_loading(false);
}

Task<void> show_ws_report_dialog(Gtk::Widget& context, ReportShown shown, ReportDialogServices services) {
  ReportModalOptions options;
  // The title has to be read before shown is moved into the builder below.
  options.title = UiText::plain(shown.title);
  options.sizing = ReportModalSizing{.width = 1100, .height = 600, .min_width = 240, .min_height = 420};
  ModalBuilder<bool> build = [shown = std::move(shown), services, options](DialogHandle<bool> dialog) {
    // The cancel button and the frame share the same ending: each holds its own copy of the handle
    // and dismisses the dialog.
    auto* body = Gtk::make_managed<WsReportDialogBody>(shown, services, [dialog] { dialog.dismiss(); });
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<ReportDialog>(*body, options, [dialog] { dialog.dismiss(); }));
  };
  auto opened = show_modal<bool>(context, std::move(build));
  // Both ways out dismiss without a value, so the result carries nothing; the wait only keeps this
  // task alive until the dialog ends.
  std::optional<bool> done = co_await std::move(opened);
  (void)done;
}

}  // namespace app
