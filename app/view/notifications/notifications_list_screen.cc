#include "app/view/notifications/notifications_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/notifications/inbox_badge_model.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/notifications_wiring.h"

namespace app {
namespace {

constexpr TableColor kUnreadBlue = kNotificationUnreadBlue;
constexpr TableColor kReadGrey = TableColor::hex(0x757575);

std::vector<TableColumn> notifications_columns() {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  columns.push_back(notification_name_column(360, 180));
  columns.push_back(notification_status_column(180, 120));
  columns.push_back(table_text_column("date", "issue_col_date", 160, 120));
  return columns;
}

std::vector<TableRow> notifications_rows(const NotificationsListController& controller) {
  static const auto fields = TableFields::make({"check", "name", "status", "date", "read"});
  std::vector<TableRow> rows;
  for (const auto& item : controller.filtered_items()) {
    TableRow row(fields, {"", item.title, notification_status_label(item), format_issue_date(item.created_at),
                          item.read_at ? "1" : "0"});
    row.key = item.id;
    row.checked = controller.is_selected(item.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

bool notification_row_unread(const TableRow& row) {
  return row.text("read") != "1";
}

TableColumn notification_name_column(double width, double min_width) {
  TableColumn name = table_text_column("name", "notifications_col_name", width, min_width);
  name.renderer = TextCell{[](const TableCellContext& c) -> std::optional<TableCellText> {
    TableCellText cell;
    cell.text = std::string(c.row.text("name"));
    cell.weight = notification_row_unread(c.row) ? 700 : 500;
    return cell;
  }};
  return name;
}

TableColumn notification_status_column(double width, double min_width) {
  TableColumn status = table_text_column("status", "status", width, min_width);
  status.renderer = BadgeCell{[](const TableCellContext& c) -> std::optional<TableBadge> {
    if (!c.row.key) return std::nullopt;
    TableBadge badge;
    badge.label = std::string(c.row.text("status"));
    const bool unread = notification_row_unread(c.row);
    badge.color = unread ? kUnreadBlue : kReadGrey;
    badge.fill = (unread ? kUnreadBlue : kReadGrey).with_alpha(28);
    return badge;
  }};
  return status;
}

// --- UnreadFilterChip --------------------------------------------------------

UnreadFilterChip::UnreadFilterChip(std::function<void()> toggle)
    : toggle_(std::move(toggle)), label_(UiText::key("notifications_filter_unread")) {
  set_visible_window(false);
  box_.set_can_focus(false);
  box_.set_size_request(24, 24);
  set_widget_css(box_, "color: #1E88E5;");
  // The box shows the controller's value; a press is the chip's tap.
  box_.signal_button_press_event().connect(
      [this](GdkEventButton*) {
        tap();
        return true;
      },
      false);
  row_.pack_start(box_, Gtk::PACK_SHRINK);
  row_.pack_start(label_, Gtk::PACK_SHRINK);
  add(row_);
  show_all();
}

void UnreadFilterChip::set_state(bool value, bool enabled) {
  value_ = value;
  enabled_ = enabled;
  if (box_.get_active() != value) box_.set_active(value);
  set_sensitive(enabled);
}

void UnreadFilterChip::tap() {
  if (enabled_ && toggle_) toggle_();
}

bool UnreadFilterChip::on_button_press_event(GdkEventButton* event) {
  if (event->button == GDK_BUTTON_PRIMARY) {
    tap();
    return true;
  }
  return false;
}

// --- NotificationsListPage ---------------------------------------------------

NotificationsListPage::NotificationsListPage(NotificationsListController& controller,
                                             std::function<void(AppNotification)> open,
                                             ThemeCustomizer* customizer, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), controller_(controller) {
  // The page's sides and bottom; its title stands as high as every page's.
  set_margin_start(12);
  set_margin_end(12);
  set_margin_bottom(12);

  count_pill_.set_size_request(22, 22);
  count_pill_.set_no_show_all(true);
  set_widget_css(count_pill_,
                 "background-color: #DC3545; color: #FFFFFF; font-weight: bold; font-size: 11px;"
                 " border-radius: 11px; padding: 0 4px;");
  count_pill_.set_valign(Gtk::ALIGN_CENTER);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] {
    if (!controller_.any_flag()) controller_.start_load_first();
  });
  trailing_.pack_start(count_pill_, Gtk::PACK_SHRINK);
  trailing_.pack_start(refresh_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("notifications_title"), &trailing_),
             Gtk::PACK_SHRINK);

  mark_read_.set_image_from_icon_name("object-select-symbolic");
  mark_read_.set_relief(Gtk::RELIEF_NONE);
  mark_read_.set_tooltip_text(tr("notifications_mark_read"));
  mark_read_.signal_clicked().connect([this] { controller_.start_mark_selected_read(); });
  chip_ = std::make_unique<UnreadFilterChip>([this] { controller_.toggle_show_unread_only(); });
  toolbar_.pack_start(selection_, Gtk::PACK_SHRINK);
  toolbar_.pack_start(mark_read_, Gtk::PACK_SHRINK);
  toolbar_.pack_start(*chip_, Gtk::PACK_SHRINK);
  pack_start(toolbar_, Gtk::PACK_SHRINK);

  ControllerFedTableSetup setup;
  setup.table_id = kTableId;
  setup.columns = notifications_columns;
  setup.rows = [this] { return notifications_rows(controller_); };
  setup.empty_key = "no_notifications";
  setup.open = [this, open = std::move(open)](const std::string& key) {
    if (const AppNotification* item = controller_.find_by_key(key); item && open) open(*item);
  };
  setup.cell_color = [](const TableCellContext& c) -> std::optional<TableColor> {
    if (notification_row_unread(c.row)) return kUnreadBlue.with_alpha(14);
    return std::nullopt;
  };
  setup.filter_buffer = search_;
  table_box_ = std::make_unique<ControllerFedTableBox>(controller_, std::move(setup), customizer, storage);
  pack_start(*table_box_, Gtk::PACK_EXPAND_WIDGET);

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, NotificationsListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, NotificationsListController::kTableRegion)) table_box_->rebuild();
  });
  count_changed_ = controller_.inbox().unread_count().signal_changed().connect([this] { update_count(); });
  update_toolbar();
  update_count();
  show_all();
}

NotificationsListPage::~NotificationsListPage() {
  updates_.disconnect();
  count_changed_.disconnect();
}

void NotificationsListPage::update_count() {
  const std::int64_t count = controller_.inbox().unread_count().value();
  if (count <= 0) {
    count_pill_.hide();
    return;
  }
  const std::string label = badge_label(count);
  count_pill_.set_text(label);
  count_pill_.set_size_request(label.size() == 1 ? 22 : label.size() == 2 ? 28 : 32, 22);
  count_pill_.show();
}

void NotificationsListPage::update_toolbar() {
  const bool busy = controller_.any_flag();
  refresh_.set_sensitive(!busy);
  selection_.set_value(
      UiText::plain(tr("admin_selected") + " - " + std::to_string(controller_.selected_count())));
  const bool can_mark = !busy && !controller_.selected_unread().empty();
  mark_read_.set_sensitive(can_mark);
  set_widget_css(mark_read_, can_mark ? "color: #2E7D32;" : "opacity: 0.4;");
  chip_->set_state(controller_.unread_only(), !busy);
}

// --- NotificationsListScreen -------------------------------------------------

NotificationsListScreen::NotificationsListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<NotificationsListController>([&frame] {
        return std::make_unique<NotificationsListController>(frame.customizer.notifier(),
                                                             NotificationsInboxService::instance(),
                                                             notifications_list_environment());
      })) {
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<NotificationsListPage>(
      controller_, [this](AppNotification item) { open(std::move(item)); }, &frame.customizer, storage);
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

NotificationsListScreen::~NotificationsListScreen() {
  scope_.cancel_all();
  layout_.reset();
  page_.reset();
}

void NotificationsListScreen::open(AppNotification item) {
  scope_.spawn(open_notification_from_list(
      inbox_open_environment(), [this](std::string id) { return controller_.mark_read(std::move(id)); },
      std::move(item)));
}

}  // namespace app
