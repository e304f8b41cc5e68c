/*
 * Lists units and starts creating, editing, copying, deleting, importing and exporting them. Rows,
 * the toolbar and a floating menu begin the work; the menu offers copying only when the controller
 * copies from the catalogue. Copies, whether from the edit dialog or the catalogue picker, end in
 * the ordinary create dialog with its form filled in. Dialog and file coroutines belong to the
 * page's scope, while confirmed deletes run detached and close their dialog through a closer. File
 * access is an optional service looked up for each operation, and JSON is encoded and checked in
 * the background.
 */
#include "app/view/apps/admin/unit_list_screen.h"

#include "app/controller/apps/admin/units_file_access.h"
#include "app/controller/apps/admin/units_json.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// Null when no file service is registered; callers also check the particular callback they need
// before using it.
UnitsFileAccess* file_access() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<UnitsFileAccess>() ? &l.get<UnitsFileAccess>() : nullptr;
}

}  // namespace

UnitListScreen::UnitListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<UnitListController>(
      [&frame] { return std::make_unique<UnitListController>(frame.customizer.notifier()); });
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<UnitListPage>(controller, &frame.customizer.notifier(), storage);
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->floating()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

UnitListScreen::~UnitListScreen() {
  // The layout refers to the page and its floating menu, so it is destroyed before them.
  layout_.reset();
  page_.reset();
}

UnitListPage::UnitListPage(UnitListController& controller, AppearanceNotifier* appearance,
                           LocalStorage* storage, const char* table_id)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller) {
  page_ = std::make_unique<CatalogListPage>(
      "admin_units", [this] { run_detached(controller_, controller_.load()); },
      CatalogListAction{"document-save-symbolic", "admin_unit_save_selected_to_file", "#FFA000",
                        [this] { start_save_selected(); }},
      CatalogListAction{"user-trash-symbolic", "admin_bulk_delete", "#E53935",
                        [this] { start_delete_selected(); }});
  UnitRowActions actions;
  actions.edit = [this](Unit unit) { start_edit(std::move(unit)); };
  actions.save_to_file = [this](Unit unit) { start_save_to_file(std::move(unit)); };
  actions.remove = [this](Unit unit) { start_delete(std::move(unit)); };
  table_box_ = std::make_unique<AdminUnitsTableBox>(controller_, filter_, std::move(actions), appearance,
                                                    storage, Clock::system(), table_id);
  page_->set_table(*table_box_);

  // The floating button opens a menu of its actions above it: from a file,
  // copied from the catalogue (where the list copies from it), by hand.
  const bool copies = controller_.copies_from_catalogue();
  // The flag above is read once, so the entries and their names stay fixed for the life of the
  // page.
  std::vector<FloatingMenuAction> entries;
  entries.push_back({.icon = "document-open-symbolic",
                     .label_key = "admin_unit_add_from_file",
                     .name = copies ? "ws_unit_fab_file" : "admin_unit_fab_file",
                     .run = [this] { start_import(); },
                     .begin = 0.2,
                     .end = 1.0});
  if (copies)
    entries.push_back({.icon = "edit-copy-symbolic",
                       .label_key = "admin_unit_copy",
                       .name = "ws_unit_fab_copy",
                       .run = [this] { start_copy_from_catalogue(); },
                       .begin = 0.1,
                       .end = 0.8});
  entries.push_back({.icon = "document-edit-symbolic",
                     .label_key = "admin_unit_add_manual",
                     .name = copies ? "ws_unit_fab_manual" : "admin_unit_fab_manual",
                     .run = [this] { start_create(); },
                     .begin = 0.0,
                     .end = 0.6});
  fab_ = std::make_unique<FloatingActionMenu>(copies ? "ws_create_unit_fab" : "admin_create_unit_fab",
                                              UiText{}, std::move(entries));

  // Region ids come from the controller's setup rather than from constants, so the page can serve
  // controllers that use other regions.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, controller_.setup().toolbar_region)) update_toolbar();
    if (Controller::targets(ids, controller_.setup().table_region)) table_box_->rebuild();
  });
  // Needs fab_ to be built already, since update_toolbar() also switches the menu.
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

UnitListPage::~UnitListPage() {
  // The signal handler and the scoped coroutines use the table and the page, so both are stopped
  // before those are freed.
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

void UnitListPage::update_toolbar() {
  page_->update(controller_.selected_count(), controller_.loading(), controller_.any_busy());
  fab_->set_enabled(!controller_.is_create_submitting());
}

// Also the last step of both copy paths, which pass their values as the starting form. While a
// create is being submitted the call does nothing.
void UnitListPage::start_create(UnitFormValues initial) {
  if (controller_.is_create_submitting()) return;
  UnitDialogOptions options;
  options.initial = std::move(initial);
  UnitListController& c = controller_;
  options.on_save = [&c](std::string name, UnitData data) {
    return c.create_unit(std::move(name), std::move(data));
  };
  scope_.spawn(show_unit_create_dialog(*this, std::move(options)));
}

void UnitListPage::start_edit(Unit unit) {
  UnitDialogOptions options;
  options.initial = UnitFormValues::from_unit(unit);
  UnitListController& c = controller_;
  const std::int32_t id = unit.id;
  options.on_save = [&c, id](std::string name, UnitData data) {
    return c.update_unit(id, std::move(name), std::move(data));
  };
  // Copying leaves the edited unit alone: only form values are passed on, and the new dialog saves
  // through create_unit(), without the id. If the prefix text were Copy, a unit named Box would be
  // offered as Copy Box.
  options.on_copy = [this](UnitFormValues values) {
    values.name = tr("admin_unit_copy_prefix") + " " + values.name;
    start_create(std::move(values));
  };
  scope_.spawn(show_unit_edit_dialog(*this, std::move(options)));
}

// Takes the controller and not the page, because it runs detached and scope_.cancel_all() does not
// stop it. A delete that reports false leaves the dialog open, and a unit that is already busy is
// not deleted a second time.
Work<void> UnitListPage::delete_and_close(UnitListController* controller, Unit unit, DialogCloser closer) {
  if (controller->is_busy(unit.id)) co_return;
  auto remove = controller->delete_unit(std::move(unit));
  const bool deleted = co_await std::move(remove);
  if (deleted) closer.close();
}

Work<void> UnitListPage::delete_selected_and_close(UnitListController* controller, DialogCloser closer) {
  if (controller->selected_count() == 0 || controller->any_busy()) co_return;
  // No result is read here: the dialog closes once the call returns, and is not closed if it
  // throws.
  co_await controller->delete_selected();
  closer.close();
}

void UnitListPage::start_delete(Unit unit) {
  const std::int32_t id = unit.id;
  const std::string message = unit.name + "\n\n" + tr("admin_delete_unit_warning");
  scope_.spawn(show_reactive_delete_confirm_dialog<UnitListController>(
      *this, controller_, controller_.setup().dialogs_region,
      [id](UnitListController& c) { return c.is_busy(id); },
      [unit](UnitListController& c, DialogCloser closer) {
        // Passes a copy of the unit, so the handler can be called again after a failed delete.
        run_detached(c, delete_and_close(&c, unit, std::move(closer)));
      },
      UiText::key("admin_delete_unit_title"), UiText::plain(message)));
}

void UnitListPage::start_delete_selected() {
  // Checked here and again in delete_selected_and_close(), because the selection or the busy state
  // may change while the dialog is open.
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  scope_.spawn(show_reactive_delete_confirm_dialog<UnitListController>(
      *this, controller_, controller_.setup().dialogs_region,
      [](UnitListController& c) { return c.any_busy(); },
      [](UnitListController& c, DialogCloser closer) {
        run_detached(c, delete_selected_and_close(&c, std::move(closer)));
      },
      UiText::key("admin_bulk_delete"), UiText::key("admin_delete_unit_warning")));
}

void UnitListPage::start_save_to_file(Unit unit) {
  scope_.spawn(save_units(this, {std::move(unit)}, true));
}

Task<void> UnitListPage::save_units(UnitListPage* self, std::vector<Unit> units, bool single) {
  (void)self;
  UnitsFileAccess* access = file_access();
  try {
    // Thrown to reach the catch below, so a missing file service is reported like any other
    // failure.
    if (!access || !access->save) throw std::runtime_error("no file dialog");
    // Must come before units is moved into the encoder, and a single save needs at least one unit
    // for front(). A single unit gives the file its name; a list is offered as units.json.
    const std::string name = single ? unit_file_name(units.front().name) : std::string("units.json");
    auto encode = encode_units_json_in_background(std::move(units), single);
    std::string json = co_await std::move(encode);
    auto save =
        access->save(name, tr(TrKey(single ? "admin_unit_save_to_file" : "admin_unit_save_selected_to_file")),
                     std::vector<std::uint8_t>(json.begin(), json.end()));
    const bool written = co_await std::move(save);
    (void)written;
  } catch (...) {
    catalog_notices().error(std::current_exception(), "root.units_list.failed");
  }
}

void UnitListPage::start_save_selected() {
  if (controller_.selected_count() > 0 && !controller_.any_busy()) scope_.spawn(save_selected(this));
}

Task<void> UnitListPage::save_selected(UnitListPage* self) {
  UnitListController& c = self->controller_;
  UnitsFileAccess* access = file_access();
  try {
    if (!access || !access->save) throw std::runtime_error("no file dialog");
    // The units are requested from the controller by key. Even one ticked unit is encoded as a
    // list here, since the encoder's flag is false.
    auto batch = c.get_unit_batch(c.selected_keys());
    std::vector<Unit> units = co_await std::move(batch);
    auto encode = encode_units_json_in_background(std::move(units), false);
    std::string json = co_await std::move(encode);
    auto save = access->save("units.json", tr("admin_unit_save_selected_to_file"),
                             std::vector<std::uint8_t>(json.begin(), json.end()));
    const bool written = co_await std::move(save);
    (void)written;
    // Reached only when nothing above threw, so after a failed fetch, encode or save the ticks
    // stay. The selection is cleared before the update that makes the table rebuild.
    c.clear_selection();
    c.request_row_sync();
    c.update({c.setup().table_region});
  } catch (...) {
    catalog_notices().error(std::current_exception(), "root.units_list.failed");
  }
}

void UnitListPage::start_copy_from_catalogue() {
  if (!controller_.copies_from_catalogue() || controller_.is_create_submitting()) return;
  WsCopyUnitOptions options;
  options.title = UiText::key("admin_unit_copy");
  UnitListController& c = controller_;
  options.list_units = [&c](int page, int limit, std::optional<std::string> search) {
    return c.list_catalogue_units(page, limit, std::move(search));
  };
  // No link to the catalogue unit is kept: the copy is an ordinary create.
  options.on_selected = [this](DialogCloser picker, Unit unit) {
    // The picker closes first, so the create dialog does not open on top of it.
    picker.close();
    UnitFormValues values = UnitFormValues::from_unit(unit);
    values.name = tr("admin_unit_copy_prefix") + " " + unit.name;
    start_create(std::move(values));
  };
  scope_.spawn(show_ws_copy_unit_dialog(*this, std::move(options)));
}

void UnitListPage::start_import() {
  if (!controller_.is_create_submitting()) scope_.spawn(import_file(this));
}

Task<void> UnitListPage::import_file(UnitListPage* self) {
  UnitListController& c = self->controller_;
  UnitsFileAccess* access = file_access();
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    // Unlike in the save paths, a missing file service ends quietly: this throw lands in the
    // catch-all below.
    if (!access || !access->pick_json) throw std::runtime_error("no file dialog");
    auto pick = access->pick_json(tr("admin_unit_add_from_file"));
    bytes = co_await std::move(pick);
  } catch (const PlatformFileTooLargeError&) {
    // This handler has to stand before the catch-all, which would otherwise end the import without
    // telling the user that the file is too large.
    catalog_notices().error_text(tr("import_file_too_large"));
    co_return;
  } catch (...) {
    // A file that cannot be read ends the import without a message.
    co_return;
  }
  // An empty optional and a file of zero bytes both end quietly, before the JSON check could
  // report an error.
  if (!bytes || bytes->empty()) co_return;
  // Taken over once; the check on a worker and the import share it.
  SharedBytes file(std::move(*bytes));
  auto check = check_units_json_in_background(file);
  const bool units = co_await std::move(check);
  if (!units) {
    catalog_notices().error_text(tr("admin_unit_invalid_json"));
    co_return;
  }
  // Awaited inside the page's scope, so cancelling the scope reaches the import too, unlike the
  // detached deletes.
  co_await c.import_units_from_file(std::move(file));
}

}  // namespace app
