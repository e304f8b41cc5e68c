/*
 * Presents the inbox as a toolbar, an unread filter and a table, all fed by one controller. The
 * page keeps no list of its own: input goes to the controller, whose update signal names the
 * regions that changed, and the page redraws the toolbar, the table or both. Picking users,
 * purging and opening entries are coroutines in scope_ that hold a plain pointer to the page, so
 * the destructor cancels them. Opening a row leads through the delivery dialog to open_content,
 * which chooses the viewer by the kind of entry.
 */
#include "app/view/apps/admin/admin_inbox_list_screen.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/view/apps/admin/admin_inbox_delivery_dialog.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "app/view/notifications/notifications_wiring.h"

namespace app {
namespace {

constexpr const char* kBlue = "#1E88E5";

std::vector<TableColumn> inbox_columns() {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  columns.push_back(notification_name_column(320, 160));
  columns.push_back(table_text_column("recipient", "admin_inbox_recipient", 220, 140));
  columns.push_back(notification_status_column(160, 120));
  columns.push_back(table_text_column("date", "issue_col_date", 160, 120));
  return columns;
}

std::vector<TableRow> inbox_rows(const AdminInboxListController& controller) {
  // The values below follow this order. "read" carries the state as "1" or "0" along with the row,
  // because the cell colouring is given the row and not the notification.
  static const auto fields = TableFields::make({"check", "name", "recipient", "status", "date", "read"});
  std::vector<TableRow> rows;
  for (const auto& item : controller.filtered_items()) {
    const std::string key = controller.key_of(item);
    // A recipient without an e-mail is shown by user id: an empty e-mail with the id "u17" gives
    // "u17".
    TableRow row(
        fields,
        std::vector<std::optional<std::string>>{
            "", item.title, item.recipient_email.empty() ? item.recipient_user_id : item.recipient_email,
            notification_status_label(item), format_issue_date(item.created_at), item.read_at ? "1" : "0"});
    row.key = key;
    // The selection lives in the controller under the row's key, so it survives the rebuilding of
    // the rows.
    row.checked = controller.is_selected(key);
    rows.push_back(std::move(row));
  }
  return rows;
}

void show_error(std::exception_ptr error) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_from_exception(error);
}

}  // namespace

AdminInboxListPage::AdminInboxListPage(AdminInboxListController& controller, ThemeCustomizer* customizer,
                                       LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      users_label_(UiText::plain(""),
                   MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 500, .ellipsis = true}) {
  // The order of the actions is relied on elsewhere: purge_button() and users_button() take
  // positions 0 and 1, and update_toolbar() passes the enabled states in the same order.
  page_ = std::make_unique<CatalogListPage>(
      "admin_inbox", [this] { controller_.start_load_first(); },
      std::vector<CatalogListAction>{
          {"edit-clear-all-symbolic", "admin_inbox_purge", "#E53935", [this] { scope_.spawn(purge(this)); }},
          {"system-users-symbolic", "admin_inbox_pick_user", kBlue,
           [this] { scope_.spawn(pick_users(this)); }}});
  page_->add_to_toolbar(users_label_);
  unread_ = std::make_unique<UnreadFilterChip>([this] { controller_.start_toggle_show_unread_only(); });
  unread_->set_halign(Gtk::ALIGN_START);
  page_->set_filters(*unread_);

  ControllerFedTableSetup setup;
  setup.table_id = kTableId;
  setup.columns = inbox_columns;
  // Called for the current rows, so a rebuild sees the controller's latest filter and selection.
  setup.rows = [this] { return inbox_rows(controller_); };
  setup.empty_key = "no_notifications";
  setup.open = [this](const std::string& key) {
    // The key may no longer be in the list, in which case nothing opens. start_open takes its own
    // copy, so a later reload cannot pull the entry away from the open dialog.
    if (const AppNotification* found = controller_.find_by_key(key)) start_open(*found);
  };
  setup.cell_color = [](const TableCellContext& c) -> std::optional<TableColor> {
    // Rows without a key are never tinted.
    if (c.row.key && notification_row_unread(c.row)) return kNotificationUnreadBlue.with_alpha(36);
    return std::nullopt;
  };
  setup.filter_buffer = filter_;
  table_box_ = std::make_unique<ControllerFedTableBox>(controller_, std::move(setup), customizer, storage);
  page_->set_table(*table_box_);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);

  // Connected only after unread_, page_ and table_box_ exist, as the handler uses them all. One
  // update can name both regions, hence two separate tests.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, AdminInboxListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, AdminInboxListController::kTableRegion)) table_box_->rebuild();
  });
  // The first state is drawn by hand, without waiting for the controller to signal a change.
  update_toolbar();
  show_all();
}

AdminInboxListPage::~AdminInboxListPage() {
  // The controller is only referenced and may outlive the page, so its signal must not reach a
  // page being destroyed.
  updates_.disconnect();
  scope_.cancel_all();
}

void AdminInboxListPage::update_toolbar() {
  const bool idle = !controller_.any_flag();
  // The list matches the order of the actions: purging depends on the selection, picking users
  // only on no operation being under way.
  page_->update_each(controller_.selected_count(), idle, {controller_.can_purge_selected(), idle});
  const auto& users = controller_.filter_users();
  MyTextOptions options = users_label_.options();
  // Blue marks the unfiltered state; with users chosen the colour is reset to none. The text
  // follows the same count: no user gives the "all users" text, one gives that user's label, and
  // three give the counted text with 3.
  options.color = users.empty() ? std::optional<CssColor>(kBlue) : std::nullopt;
  users_label_.set_options(options);
  // A user's name and e-mail are server text: shown plain.
  if (users.empty())
    users_label_.set_value(UiText::key("admin_inbox_all_users"));
  else if (users.size() == 1)
    users_label_.set_value(UiText::plain(users.front().label()));
  else
    users_label_.set_value(
        UiText::key("admin_broadcast_users_selected", {{"count", static_cast<std::int64_t>(users.size())}}));
  unread_->set_state(controller_.show_unread_only(), idle);
}

Task<void> AdminInboxListPage::pick_users(AdminInboxListPage* self) {
  auto pick = show_broadcast_user_picker_dialog(*self, self->controller_.filter_users(),
                                                BroadcastUserPickerOptions{.all_selected_means_all = true});
  std::optional<BroadcastPickerAnswer> picked = co_await std::move(pick);
  // No answer leaves the present filter as it is, which differs from an answer that names no
  // users.
  if (!picked) co_return;
  auto set = self->controller_.set_filter_users(std::move(*picked));
  co_await std::move(set);
}

Task<void> AdminInboxListPage::purge(AdminInboxListPage* self) {
  if (!self->controller_.can_purge_selected()) co_return;
  auto ask = show_delete_confirm_dialog(
      *self, UiText::key("admin_inbox_purge_title"),
      UiText::key("admin_inbox_purge_warning",
                  {{"count", static_cast<std::int64_t>(self->controller_.selected_count())}}));
  std::optional<bool> yes = co_await std::move(ask);
  // A dialog closed without an answer gives an empty optional and a refusal gives false; both
  // leave the entries alone.
  if (!yes || !*yes) co_return;
  auto call = self->controller_.purge_selected();
  co_await std::move(call);
}

void AdminInboxListPage::start_open(AppNotification item) {
  scope_.spawn(open(this, std::move(item)));
}

Task<void> AdminInboxListPage::open(AdminInboxListPage* self, AppNotification item) {
  AdminInboxDeliveryOptions options;
  // The lambda copies the item here, before the next statement moves it into the dialog. The copy
  // is what the view button opens later, possibly several times.
  options.open_content = [self, item] { return open_content(self, item); };
  auto shown = show_admin_inbox_delivery_dialog(*self, std::move(item), std::move(options));
  co_await std::move(shown);
}

Task<void> AdminInboxListPage::open_content(AdminInboxListPage* self, AppNotification item) {
  try {
    InboxOpenEnvironment env = inbox_open_environment();
    // The kinds are tried in this order and the first match wins; an entry that fits none opens
    // nothing.
    if (item.is_legal_bundle()) {
      auto shown = env.show_legal_from_inbox();
      co_await std::move(shown);
    } else if (item.is_admin_broadcast()) {
      auto shown = open_broadcast_notification(std::move(item), self);
      co_await std::move(shown);
    } else if (item.links_to_user_issue() && env.open_issue_card) {
      // An entry that does not say which mode its card needs opens in the administrators' mode.
      const bool admin_mode = item.issue_card_admin_mode().value_or(true);
      // The opener may return nothing, and then there is nothing to wait for.
      if (auto card = env.open_issue_card(admin_mode, item.entity_id)) co_await std::move(*card);
    }
  } catch (...) {
    show_error(std::current_exception());
  }
}

AdminInboxListScreen::AdminInboxListScreen(FrameContext& frame)
    : ControllerFedScreen(frame, [&frame] {
        // The base class receives a factory and not a finished controller. It captures the frame
        // by reference, so the frame has to be alive whenever the factory runs.
        return std::make_unique<AdminInboxListController>(frame.customizer.notifier(),
                                                          admin_inbox_environment());
      }) {}

}  // namespace app
