/*
 * Shows how one inbox entry was delivered: a heading, a row of status chips and a table of
 * devices. The content draws itself once if the entry offers nothing to look up; otherwise it
 * starts run_load, which draws it busy and then again with the outcome. Both ways go through
 * refresh(), which derives the whole display from delivery_. The tasks hold a plain pointer to the
 * widget and run in scope_, which the destructor cancels. Failures of the lookup and of the view
 * action go to the tooltip notifier and leave the dialog open.
 */
#include "app/view/apps/admin/admin_inbox_delivery_dialog.h"

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/report_modal_template.h"

namespace app {
namespace {

constexpr const char* kTableId = "admin_inbox_delivery_table_v1";
constexpr const char* kBlue = "#1E88E5";
constexpr const char* kGreen = "#2E7D32";

void show_error(std::exception_ptr error) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_from_exception(error);
}

// Used when the caller supplies no finder. Missing use cases are raised as an exception, which
// run_load catches and shows, while an empty result means that the recipient was not found. The
// strings are taken by value so that they live in the coroutine's own frame across the wait.
Task<std::optional<BroadcastReportRecipient>> find_in_locator(std::string broadcast, std::string user) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<NotificationsUseCases>())
    throw std::runtime_error("the notifications are not available");
  auto call = l.get<NotificationsUseCases>().find_broadcast_recipient(std::move(broadcast), std::move(user));
  std::optional<BroadcastReportRecipient> found = co_await std::move(call);
  co_return found;
}

// Small weight-600 text in its colour on the same colour, faint, rounded.
MyText* chip(const std::string& text, const char* color) {
  auto* label = Gtk::make_managed<MyText>(
      UiText::plain(text),
      MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600, .color = CssColor(color)});
  // One rule for the whole look: it takes the place of the text's own colour rule.
  set_widget_css(*label, std::string("color: ") + color + "; background-color: " + css_alpha(color, 28) +
                             "; border-radius: 6px; padding: 4px 10px;");
  label->set_halign(Gtk::ALIGN_START);
  return label;
}

// The field names are the link to the cells: refresh() builds its rows from the same five names,
// so a change here needs one there.
std::vector<TableColumn> device_columns() {
  return {table_text_column("platform", "admin_inbox_col_platform", 140, 100),
          table_text_column("version", "admin_inbox_col_version", 120, 80),
          table_text_column("language", "admin_inbox_col_language", 90, 70),
          table_text_column("updated", "admin_inbox_col_updated", 160, 120),
          table_text_column("eligible", "admin_inbox_col_eligible", 120, 90)};
}

}  // namespace

// title_ reads delivery_.entry and not `entry`, which has been moved from by then. This works
// because the class declares delivery_ before title_, and members are initialised in that order.
AdminInboxDeliveryDialogContent::AdminInboxDeliveryDialogContent(AppNotification entry,
                                                                 AdminInboxDeliveryOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      delivery_{std::move(entry)},
      options_(std::move(options)),
      title_(UiText::plain(delivery_.entry.title), MyTextOptions{.font_weight = 700, .ellipsis = true}),
      recipient_(UiText::plain(""), MyTextOptions{.type = MyTextType::bodySmall, .muted = true}) {
  set_border_width(16);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  title_.set_xalign(0);
  recipient_.set_xalign(0);
  texts->pack_start(title_, Gtk::PACK_SHRINK);
  texts->pack_start(recipient_, Gtk::PACK_SHRINK);
  heading->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* eye = Gtk::make_managed<Gtk::Image>();
  eye->set_from_icon_name("view-reveal-symbolic", Gtk::ICON_SIZE_BUTTON);
  eye->set_pixel_size(18);
  set_widget_css(*eye, std::string("color: ") + kBlue + ";");
  view_.add(*eye);
  view_.set_size_request(40, 40);
  view_.set_valign(Gtk::ALIGN_START);
  view_.set_tooltip_text(tr("admin_inbox_view"));
  view_.signal_clicked().connect([this] { view(); });
  heading->pack_start(view_, Gtk::PACK_SHRINK);
  pack_start(*heading, Gtk::PACK_SHRINK);

  chips_.set_selection_mode(Gtk::SELECTION_NONE);
  chips_.set_column_spacing(8);
  chips_.set_row_spacing(6);
  chips_.set_homogeneous(false);
  chips_.set_halign(Gtk::ALIGN_START);
  // Two is also the most that refresh() adds: the read state and, when known, the push status.
  chips_.set_min_children_per_line(2);
  pack_start(chips_, Gtk::PACK_SHRINK);

  // Must exist before refresh() or run_load starts below, since both end in table_->update().
  table_ = std::make_unique<GenericTable>(nullptr);
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Filled in before the load is spawned, because run_load calls the finder without testing it for
  // null.
  if (!options_.find_recipient) options_.find_recipient = find_in_locator;
  if (auto lookup = delivery_.lookup()) {
    scope_.spawn(run_load(this, std::move(lookup->first), std::move(lookup->second)));
  } else {
    refresh();
  }
}

AdminInboxDeliveryDialogContent::~AdminInboxDeliveryDialogContent() {
  // Both tasks keep a raw `self`, so they are stopped while the members they use still exist.
  scope_.cancel_all();
}

std::vector<std::string> AdminInboxDeliveryDialogContent::chip_texts() const {
  std::vector<std::string> texts;
  // Gtk::FlowBox wraps each added widget in a FlowBoxChild, so the label sits one level deeper
  // than the children listed here. The cast away from const is there because the const overload
  // yields only const widgets; nothing is changed.
  for (auto* child : const_cast<Gtk::FlowBox&>(chips_).get_children())
    if (auto* holder = dynamic_cast<Gtk::FlowBoxChild*>(child))
      if (auto* label = dynamic_cast<Gtk::Label*>(holder->get_child())) texts.push_back(label->get_text());
  return texts;
}

// Can run again at any time after construction, as nothing is kept from the previous display
// except the widgets themselves.
void AdminInboxDeliveryDialogContent::refresh() {
  // Server texts stay plain text.
  recipient_.set_value(UiText::plain(delivery_.recipient_label()));
  recipient_.set_visible(!delivery_.recipient_label().empty());
  view_.set_sensitive(delivery_.can_view());

  // Without emptying the box first, the second refresh of run_load would show the read state
  // twice.
  for (auto* child : chips_.get_children()) chips_.remove(*child);
  const bool read = delivery_.read_at().has_value();
  chips_.add(*chip(read ? tr("notifications_status_read") : tr("notifications_status_unread"),
                   read ? kGreen : kBlue));
  // Only "sent" is green; every other status is blue. An unread entry whose push was sent thus
  // shows a blue chip and then a green one, and an entry without a push status shows the read
  // state alone.
  if (auto status = delivery_.push_status())
    chips_.add(*chip(broadcast_push_status_label(*status), *status == "sent" ? kGreen : kBlue));
  chips_.show_all();

  // Made once and shared by the rows. The cells carry no names, so this order has to be the one in
  // which admin_inbox_device_cells delivers them.
  static const auto fields = TableFields::make({"platform", "version", "language", "updated", "eligible"});
  // A new vector for each refresh leaves the one handed to the table earlier untouched.
  auto rows = std::make_shared<std::vector<TableRow>>();
  if (delivery_.recipient)
    for (const auto& device : delivery_.recipient->devices) {
      auto cells = admin_inbox_device_cells(device);
      TableRow row(fields, std::vector<std::optional<std::string>>(cells.begin(), cells.end()));
      row.key = admin_inbox_device_key(device);
      rows->push_back(std::move(row));
    }
  GenericTableParams p;
  p.table_id = kTableId;
  p.columns = device_columns();
  p.rows = std::move(rows);
  p.is_loading = delivery_.loading;
  p.is_busy = delivery_.loading;
  p.filter_hint = tr("filter");
  // Also the text after a failed lookup or an unknown recipient, since the rows are empty in both
  // cases.
  p.empty_text = tr("admin_inbox_no_devices");
  p.height = 360;
  p.show_toolbar = true;
  p.show_refresh_button = false;
  p.row_height = 48;
  table_->update(std::move(p));
}

// A static coroutine with its arguments by value: the strings outlive the constructor call that
// spawned it, and `self` stays valid for as long as scope_ has not been cancelled.
Task<void> AdminInboxDeliveryDialogContent::run_load(AdminInboxDeliveryDialogContent* self,
                                                     std::string broadcast, std::string user) {
  self->delivery_.loading = true;
  // Draws the loading state before the wait begins.
  self->refresh();
  try {
    auto find = self->options_.find_recipient(std::move(broadcast), std::move(user));
    self->delivery_.recipient = co_await std::move(find);
  } catch (...) {
    // The recipient stays empty, and control goes on below, so the loading state ends after an
    // error as well.
    show_error(std::current_exception());
  }
  // Closing the dialog cancels this scope, so reaching here means it is shown.
  self->delivery_.loading = false;
  self->refresh();
}

void AdminInboxDeliveryDialogContent::view() {
  // Tested again although refresh() sets the button's sensitivity: this method is public, and a
  // caller may leave open_content null.
  if (delivery_.can_view() && options_.open_content) scope_.spawn(run_view(this));
}

Task<void> AdminInboxDeliveryDialogContent::run_view(AdminInboxDeliveryDialogContent* self) {
  try {
    auto open = self->options_.open_content();
    co_await std::move(open);
  } catch (...) {
    show_error(std::current_exception());
  }
}

Task<void> show_admin_inbox_delivery_dialog(Gtk::Widget& context, AppNotification entry,
                                            AdminInboxDeliveryOptions options) {
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  // The lambda is not mutable, so its captures are const inside it and the content receives copies
  // of the entry and the options.
  ModalBuilder<bool> build = [entry = std::move(entry), options = std::move(options)](DialogHandle<bool>) {
    auto* content = Gtk::make_managed<AdminInboxDeliveryDialogContent>(entry, options);
    return std::unique_ptr<Gtk::Widget>(std::make_unique<ReportModalTemplate>(
        *content,
        ReportModalOptions{.title = UiText::key("admin_inbox_delivery_title"),
                           .sizing = {.width = 860, .height = 520, .min_width = 480, .min_height = 360}}));
  };
  // The bool result carries no meaning here: the builder ignores its handle, and the task only
  // waits for the dialog to close.
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

}  // namespace app
