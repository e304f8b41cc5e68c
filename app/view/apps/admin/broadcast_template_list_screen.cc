/*
 * Lists the broadcast templates in a table and lets the user create, edit and delete them. The
 * controller owns the items and the selection, and its update signal tells the page whether to
 * refresh the toolbar, the table or both. Create and edit share one dialog and differ in the
 * submit callback they pass and in whether a template is supplied. These flows and the bulk delete
 * run as coroutines in scope_, which the destructor cancels.
 */
#include "app/view/apps/admin/broadcast_template_list_screen.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/view/apps/admin/broadcast_template_edit_dialog.h"

namespace app {
namespace {

// After the check column, the ids match the field names in template_rows, and the two lists must
// be changed together.
std::vector<TableColumn> template_columns() {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  columns.push_back(table_text_column("name", "admin_broadcast_template_name", 200, 140));
  columns.push_back(table_text_column("title", "admin_broadcast_col_title", 280, 160));
  columns.push_back(table_text_column("target", "admin_broadcast_target", 160, 120));
  columns.push_back(table_text_column("platforms", "admin_broadcast_col_platforms", 200, 140));
  columns.push_back(table_text_column("version", "admin_broadcast_col_version", 120, 90));
  columns.push_back(table_text_column("updated", "admin_updated", 160, 120));
  return columns;
}

std::vector<TableRow> template_rows(const BroadcastTemplateListController& controller) {
  // Names and values are paired by position, seven of each; the empty first value belongs to the
  // check column. The set is static, so it is built once.
  static const auto fields =
      TableFields::make({"check", "name", "title", "target", "platforms", "version", "updated"});
  // Taken on each rebuild, so the titles follow the current UI language.
  const std::string language = current_ui_language();
  std::vector<TableRow> rows;
  for (const auto& t : controller.filtered_items()) {
    TableRow row(fields, std::vector<std::optional<std::string>>{
                             "", t.name, t.locale_title(language), broadcast_target_label(t.target),
                             broadcast_platforms_label(t.platforms), broadcast_version_label(t.version),
                             format_issue_date(t.updated_at)});
    // The key is what the open handler receives, and start_edit uses it to load the template.
    row.key = t.id;
    row.checked = controller.is_selected(t.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// The table box must exist before the update handler is connected, because the handler
// dereferences it. The handler and the table callbacks capture the page itself, so neither may run
// after it is gone.
BroadcastTemplateListPage::BroadcastTemplateListPage(BroadcastTemplateListController& controller,
                                                     ThemeCustomizer* customizer, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller) {
  page_ = std::make_unique<CatalogListPage>(
      "admin_broadcast_templates", [this] { controller_.start_load_first(); },
      std::vector<CatalogListAction>{{"user-trash-symbolic", "admin_bulk_delete", "#DC3545",
                                      [this] { scope_.spawn(delete_selected(this)); }}});
  ControllerFedTableSetup setup;
  setup.table_id = kTableId;
  setup.columns = template_columns;
  setup.rows = [this] { return template_rows(controller_); };
  // Passes on the id alone; the listed item is not used for editing.
  setup.open = [this](const std::string& id) { start_edit(id); };
  setup.filter_buffer = filter_;
  table_box_ = std::make_unique<ControllerFedTableBox>(controller_, std::move(setup), customizer, storage);
  page_->set_table(*table_box_);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);

  CatalogListPage::style_add_button(add_, "admin_broadcast_template_create_title");
  add_.signal_clicked().connect([this] { start_create(); });

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    // An update can name both regions, so each is tested on its own.
    if (Controller::targets(ids, BroadcastTemplateListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, BroadcastTemplateListController::kTableRegion)) table_box_->rebuild();
  });
  // Sets the first toolbar state, as no update has reached this page yet.
  update_toolbar();
  show_all();
}

// Stops the signal first and the coroutines next, since both would otherwise reach into a
// destroyed page.
BroadcastTemplateListPage::~BroadcastTemplateListPage() {
  updates_.disconnect();
  scope_.cancel_all();
}

void BroadcastTemplateListPage::update_toolbar() {
  // The list of flags has one entry because the page was built with one action, the bulk delete.
  // The middle argument is true when no controller flag is up.
  page_->update_each(controller_.selected_count(), !controller_.any_flag(),
                     {controller_.can_delete_selected()});
}

void BroadcastTemplateListPage::start_create() {
  scope_.spawn(create(this));
}

void BroadcastTemplateListPage::start_edit(std::string id) {
  scope_.spawn(edit(this, std::move(id)));
}

// Passes no template, which makes the dialog start empty under its "create" title. The
// controller's answer to create_template decides whether the dialog closes.
Task<void> BroadcastTemplateListPage::create(BroadcastTemplateListPage* self) {
  BroadcastTemplateListController* controller = &self->controller_;
  BroadcastTemplateSubmit submit = [controller](BroadcastTemplateInput input) {
    return controller->create_template(std::move(input));
  };
  auto shown = show_broadcast_template_edit_dialog(*self, std::move(submit));
  co_await std::move(shown);
}

// The dialog edits the server's current record, not the row as listed.
Task<void> BroadcastTemplateListPage::edit(BroadcastTemplateListPage* self, std::string id) {
  // Declared outside the try block so that the dialog can be opened after it; the catch therefore
  // covers the loading only, not what happens in the dialog.
  BroadcastTemplate found;
  try {
    auto load = fetch_before_dialog<BroadcastTemplate>(table_row_place(self->table_box_->table(), id),
                                                       self->controller_.load_template(id));
    std::optional<BroadcastTemplate> loaded = co_await std::move(load);
    // No template and no exception: the flow ends without a message.
    if (!loaded) co_return;
    found = std::move(*loaded);
  } catch (...) {
    auto& l = ServiceLocator::instance();
    // Without a registered notifier the failure passes silently and the dialog stays closed.
    if (l.is_registered<AppTooltipNotifier>())
      l.get<AppTooltipNotifier>().show_error_from_exception(std::current_exception());
    co_return;
  }
  BroadcastTemplateListController* controller = &self->controller_;
  // The id is copied into the callback because the dialog's input does not carry it here; the
  // update goes to the template that was opened, whatever happens to the selection meanwhile.
  BroadcastTemplateSubmit submit = [controller, id](BroadcastTemplateInput input) {
    return controller->update_template(id, std::move(input));
  };
  auto shown = show_broadcast_template_edit_dialog(*self, std::move(submit), std::move(found));
  co_await std::move(shown);
}

// Asks before deleting, and both a no and a dialog closed without an answer stop here. The
// controller then takes the ids from its own selection, so none are passed.
Task<void> BroadcastTemplateListPage::delete_selected(BroadcastTemplateListPage* self) {
  auto ask = show_delete_confirm_dialog(*self, UiText::key("admin_broadcast_template_delete_title"),
                                        UiText::key("admin_broadcast_template_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto call = self->controller_.delete_selected();
  co_await std::move(call);
}

// The base class receives a factory that refers to the frame, so the frame must be alive when the
// controller is created.
AdminBroadcastTemplateListScreen::AdminBroadcastTemplateListScreen(FrameContext& frame)
    : ControllerFedScreen(frame, [&frame] {
        return std::make_unique<BroadcastTemplateListController>(frame.customizer.notifier(),
                                                                 broadcast_list_environment());
      }) {}

}  // namespace app
