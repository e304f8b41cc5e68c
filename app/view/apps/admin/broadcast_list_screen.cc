/*
 * Shows the broadcasts as a table with status chips and runs the dialogs that act on them. The
 * controller holds the items, the filter and the selection; its update signal names regions, and
 * the page answers by refreshing the toolbar, rebuilding the table or both. A row, the add button
 * or a bulk action spawns a coroutine in scope_, which asks the user first and then calls the
 * controller. The view flow can lead on to the create flow, when a broadcast is to be repeated,
 * and to the purge flow, whose answer decides whether the view dialog closes.
 */
#include "app/view/apps/admin/broadcast_list_screen.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/view/apps/admin/broadcast_create_dialog.h"
#include "app/view/apps/admin/broadcast_view_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"

namespace app {
namespace {

// Matches the raw status code, not the translated label, so the colour does not depend on the UI
// language. A code outside the three falls through to grey.
TableColor status_color(std::string_view status) {
  if (status == "pending") return TableColor::hex(0xFFB74D);
  if (status == "sent") return TableColor::hex(0x2E7D32);
  if (status == "canceled") return TableColor::hex(0xDC3545);
  return TableColor::hex(0x757575);
}

// The column ids match the field names in broadcast_rows, so rename them in both places. The field
// "status_raw" has no column here; it is carried for the badge colour alone.
std::vector<TableColumn> broadcast_columns() {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  columns.push_back(table_text_column("title", "admin_broadcast_col_title", 280, 160));
  TableColumn status = table_text_column("status", "status", 140, 110);
  status.renderer = BadgeCell{[](const TableCellContext& c) -> std::optional<TableBadge> {
    // A row without a key gets no badge.
    if (!c.row.key) return std::nullopt;
    TableBadge badge;
    badge.label = std::string(c.row.text("status"));
    badge.color = status_color(c.row.text("status_raw"));
    // The fill is the text colour with a lower alpha, so a new status needs a colour in
    // status_color only.
    badge.fill = badge.color.with_alpha(28);
    return badge;
  }};
  columns.push_back(std::move(status));
  columns.push_back(table_text_column("target", "admin_broadcast_target", 160, 120));
  columns.push_back(table_text_column("platforms", "admin_broadcast_col_platforms", 200, 140));
  columns.push_back(table_text_column("version", "admin_broadcast_col_version", 120, 90));
  columns.push_back(table_text_column("send_at", "admin_broadcast_col_send_at", 160, 120));
  columns.push_back(table_text_column("recipients", "admin_broadcast_col_recipients", 120, 90));
  columns.push_back(table_text_column("author", "admin_broadcast_col_author", 200, 140));
  return columns;
}

std::vector<TableRow> broadcast_rows(const BroadcastListController& controller) {
  // The values below are matched to these names by position: ten names, ten values. A field added
  // in the middle needs its value at the same place. Being static, the set is built once and
  // shared by later rebuilds.
  static const auto fields = TableFields::make({"check", "title", "status", "target", "platforms", "version",
                                                "send_at", "recipients", "author", "status_raw"});
  // Read again on each call, so a rebuild after a language change picks the titles of the new
  // language.
  const std::string language = current_ui_language();
  std::vector<TableRow> rows;
  for (const auto& b : controller.filtered_items()) {
    // A recipient count below 1 and an empty author both show as a dash: 0 gives the dash, 12
    // gives "12". The last value is the untranslated status.
    TableRow row(fields, std::vector<std::optional<std::string>>{
                             "", b.locale_title(language), broadcast_status_label(b.status),
                             broadcast_target_label(b.target), broadcast_platforms_label(b.platforms),
                             broadcast_version_label(b.version), format_issue_date(b.send_at),
                             b.recipient_count < 1 ? "\u2014" : std::to_string(b.recipient_count),
                             b.created_by_email.empty() ? "\u2014" : b.created_by_email, b.status});
    // The id becomes the row key, the same id that the page later hands to find_by_key when a row
    // is opened.
    row.key = b.id;
    row.checked = controller.is_selected(b.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// The row source keeps a reference to the controller and reads it anew on each call, so the
// controller must outlive the table built from this setup.
ControllerFedTableSetup broadcasts_table_setup(BroadcastListController& controller,
                                               Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               std::function<void(const std::string& id)> open) {
  ControllerFedTableSetup setup;
  setup.table_id = BroadcastListPage::kTableId;
  setup.columns = broadcast_columns;
  setup.rows = [&controller] { return broadcast_rows(controller); };
  setup.open = std::move(open);
  setup.filter_buffer = std::move(filter);
  return setup;
}

// Builds the parts in the order they depend on each other: the chips before update_toolbar, which
// walks them, and the table box before the update handler, which dereferences it.
BroadcastListPage::BroadcastListPage(BroadcastListController& controller, ThemeCustomizer* customizer,
                                     LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller) {
  page_ = std::make_unique<CatalogListPage>(
      "admin_broadcasts", [this] { controller_.start_load_first(); },
      CatalogListAction{"process-stop-symbolic", "admin_broadcast_cancel", "#DC3545",
                        [this] { scope_.spawn(cancel_selected(this)); }},
      CatalogListAction{"user-trash-symbolic", "admin_broadcast_delete", "#DC3545",
                        [this] { scope_.spawn(delete_selected(this)); }});
  // The chips are created in the order of statuses(), and update_toolbar relies on that to pair
  // chip i with status i. A status without a translation key is labelled with its own code.
  for (const auto& status : BroadcastListController::statuses()) {
    const char* key = broadcast_status_key(status);
    auto* chip =
        Gtk::make_managed<BroadcastLabeledCheckbox>(false, key ? UiText::key(key) : UiText::plain(status));
    chips_box_.pack_start(*chip, Gtk::PACK_SHRINK);
    chips_.push_back(chip);
  }
  page_->set_filters(chips_box_);
  table_box_ = std::make_unique<ControllerFedTableBox>(
      controller_,
      broadcasts_table_setup(controller_, filter_,
                             [this](const std::string& id) {
                               // Looks the broadcast up at the moment of the click; if the
                               // controller no longer has it, nothing opens. start_view takes its
                               // argument by value, so the dialog works on a copy and the pointer
                               // is not kept across a suspension.
                               if (const NotificationBroadcast* found = controller_.find_by_key(id))
                                 start_view(*found);
                             }),
      customizer, storage);
  page_->set_table(*table_box_);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);

  CatalogListPage::style_add_button(add_, "admin_broadcast_create_title");
  add_.signal_clicked().connect([this] { start_create(); });

  // One update may name both regions, so the two checks are independent rather than either-or.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, BroadcastListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, BroadcastListController::kTableRegion)) table_box_->rebuild();
  });
  // The signal has not fired for this page yet, so the first state of the buttons and chips is set
  // by hand.
  update_toolbar();
  show_all();
}

// The update handler and the spawned coroutines hold a raw pointer to the page, so both are
// stopped before its members go.
BroadcastListPage::~BroadcastListPage() {
  updates_.disconnect();
  scope_.cancel_all();
}

void BroadcastListPage::update_toolbar() {
  const bool idle = !controller_.any_flag();
  // The flags follow the order in which the actions were given to the page: cancel first, delete
  // second. Swapping one list without the other would enable the wrong button.
  page_->update_each(controller_.selected_count(), idle,
                     {controller_.can_cancel_selected(), controller_.can_delete_selected()});
  // The second action is the bulk delete, which is shown to root alone.
  page_->set_second_action_shown(controller_.is_root());
  const auto& statuses = BroadcastListController::statuses();
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    // Copied into a local because the handler below outlives this loop.
    const std::string status = statuses[i];
    chips_[i]->set_value(controller_.status_filter().count(status) > 0);
    // While a controller flag is up the chip gets an empty handler. Otherwise the handler ignores
    // the new value and asks the controller to toggle the status; the chip's state is then set
    // from status_filter() on the next toolbar update.
    chips_[i]->set_on_change(
        idle ? std::function<void(bool)>([this, status](bool) { controller_.start_toggle_status(status); })
             : std::function<void(bool)>());
  }
}

void BroadcastListPage::start_create(std::optional<CreateBroadcastInput> draft) {
  scope_.spawn(create(this, std::move(draft)));
}

void BroadcastListPage::start_view(NotificationBroadcast broadcast) {
  scope_.spawn(view(this, std::move(broadcast)));
}

// Loads the templates before the dialog exists, so a failed load ends in a message and no dialog.
// With a draft, as in a repeat, the dialog starts from it.
Task<void> BroadcastListPage::create(BroadcastListPage* self, std::optional<CreateBroadcastInput> draft) {
  BroadcastCreateOptions options;
  try {
    auto load = self->controller_.load_templates_for_picker();
    options.templates = co_await std::move(load);
  } catch (...) {
    auto& l = ServiceLocator::instance();
    // The notifier is optional: when none is registered, the failure ends the flow silently.
    if (l.is_registered<AppTooltipNotifier>())
      l.get<AppTooltipNotifier>().show_error_from_exception(std::current_exception());
    co_return;
  }
  // The callbacks capture the controller, not the page, because that is all they need.
  BroadcastListController* controller = &self->controller_;
  options.draft = std::move(draft);
  options.load_template = [controller](std::string id) { return controller->load_template(std::move(id)); };
  options.submit = [controller](CreateBroadcastInput input) {
    return controller->create_broadcast(std::move(input));
  };
  auto shown = show_broadcast_create_dialog(*self, std::move(options));
  co_await std::move(shown);
}

// Decides which actions the dialog offers by setting or leaving out their callbacks; the dialog
// shows no button for an empty one. A pending broadcast can be cancelled, a sent one purged, and
// the latter by root alone.
Task<void> BroadcastListPage::view(BroadcastListPage* self, NotificationBroadcast broadcast) {
  BroadcastListController* controller = &self->controller_;
  BroadcastViewCallbacks callbacks;
  if (broadcast.status == "pending")
    callbacks.cancel = [controller, id = broadcast.id] { return controller->cancel_broadcast(id); };
  if (broadcast.is_sent() && controller->is_root())
    callbacks.purge = [self, id = broadcast.id] { return purge(self, id); };
  auto shown = show_broadcast_view_dialog(*self, broadcast, std::move(callbacks));
  // True means the user chose to repeat. The dialog was given a copy, so the broadcast is still
  // here to build the draft from.
  const bool repeat = co_await std::move(shown);
  if (!repeat) co_return;
  auto again = create(self, broadcast.to_repeat_draft());
  co_await std::move(again);
}

// Asks twice, for the recipients and then for a confirmation, before it calls the controller.
// Backing out of either step answers false, which leaves the view dialog open and usable again.
Task<bool> BroadcastListPage::purge(BroadcastListPage* self, std::string id) {
  auto pick = pick_broadcast_purge_user_ids(*self, id);
  std::optional<std::vector<std::string>> users = co_await std::move(pick);
  if (!users) co_return false;
  auto ask = show_delete_confirm_dialog(*self, UiText::key("admin_broadcast_inbox_purge_title"),
                                        UiText::key("admin_broadcast_inbox_purge_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return false;
  // The id is moved only here, after the picker has used it.
  auto call = self->controller_.purge_recipients(std::move(id), std::move(*users));
  const bool done = co_await std::move(call);
  co_return done;
}

Task<void> BroadcastListPage::cancel_selected(BroadcastListPage* self) {
  auto ask = show_action_confirm_dialog(*self, UiText::key("admin_broadcast_cancel_title"),
                                        UiText::key("admin_broadcast_cancel_warning"),
                                        UiText::key("admin_broadcast_cancel"));
  std::optional<bool> yes = co_await std::move(ask);
  // A dialog closed without an answer counts as a no.
  if (!yes || !*yes) co_return;
  // No ids are passed: the controller works from its own selection as it stands after the
  // confirmation.
  auto call = self->controller_.cancel_selected();
  co_await std::move(call);
}

// Follows the same steps as cancel_selected, but with the delete confirmation.
Task<void> BroadcastListPage::delete_selected(BroadcastListPage* self) {
  auto ask = show_delete_confirm_dialog(*self, UiText::key("admin_broadcast_delete_title"),
                                        UiText::key("admin_broadcast_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto call = self->controller_.delete_selected();
  co_await std::move(call);
}

// Gives the base class a factory instead of a finished controller. The factory refers to the
// frame, which must therefore still exist when it runs.
AdminBroadcastListScreen::AdminBroadcastListScreen(FrameContext& frame)
    : ControllerFedScreen(frame, [&frame] {
        return std::make_unique<BroadcastListController>(frame.customizer.notifier(),
                                                         broadcast_list_environment());
      }) {}

}  // namespace app
