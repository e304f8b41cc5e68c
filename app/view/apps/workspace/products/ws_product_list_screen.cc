/*
 * Connects the product controller to a catalogue page with a table, a toolbar and a floating
 * button, and puts that page into the route's layout. User actions enter through the start
 * methods: dialogs and file work run as tasks in the page's scope, while loads, deletes and
 * activation changes are handed to the controller with run_detached. Results come back through the
 * controller's update signal, whose region ids decide whether the toolbar or the table is
 * refreshed. The workspace connection decides which row actions, unit list and delete warning are
 * used.
 */
#include "app/view/apps/workspace/products/ws_product_list_screen.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/manufacturer_callbacks.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// Adapts the form's task to the Task<void> that the scope is given. The returned data can be
// dropped because on_submit has already passed it to the controller.
Task<void> discard_form(Task<std::optional<ProductFormData>> work) {
  std::optional<ProductFormData> saved = co_await std::move(work);
  (void)saved;
}

// Asked anew at each use. The row actions are settled when the page is built, while the unit list
// and the delete warning follow the state at the moment their dialog is opened.
bool connected() {
  return WorkspaceSessionService::instance().connected();
}

// The warning of deleting products, one or the selection.
const char* delete_warning_key() {
  return connected() ? "ws_delete_product_warning" : "admin_delete_product_warning";
}

}  // namespace

// --- the floating button -----------------------------------------------------------

ProductsFab::ProductsFab(std::function<void()> add_manual, std::function<void()> add_from_file)
    : FloatingActionMenu("admin_create_product_fab", UiText::key("admin_create_product_title"),
                         {{.icon = "document-open-symbolic",
                           .label_key = "admin_product_add_from_file",
                           .name = "admin_product_fab_file",
                           .run = std::move(add_from_file),
                           .begin = 0.2,
                           .end = 1.0},
                          {.icon = "document-edit-symbolic",
                           .label_key = "admin_product_add_manual",
                           .name = "admin_product_fab_manual",
                           .run = std::move(add_manual),
                           .begin = 0.0,
                           .end = 0.6}}) {}

// --- the page ------------------------------------------------------------------------

ProductListPage::ProductListPage(ProductListController& controller, ControllerRegistry& registry,
                                 AppearanceNotifier* appearance, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      registry_(registry),
      fab_([this] { start_create(); }, [this] { start_import(); }) {
  // The bulk actions test the selection and the busy state themselves at the click, so they do not
  // rely on the toolbar having been refreshed in time.
  std::vector<CatalogListAction> actions = {
      {"media-playback-start-symbolic", "admin_bulk_activate", "#43A047",
       [this] {
         if (controller_.selected_count() > 0 && !controller_.any_busy())
           run_detached(controller_, controller_.activate_selected_products());
       }},
      {"media-playback-pause-symbolic", "admin_bulk_deactivate", "#FB8C00",
       [this] {
         if (controller_.selected_count() > 0 && !controller_.any_busy())
           run_detached(controller_, controller_.deactivate_selected_products());
       }},
      {"document-save-symbolic", "admin_product_save_selected_to_file", "#FFA000",
       [this] { start_export_selected(); }},
      {"user-trash-symbolic", "admin_bulk_delete", "#E53935", [this] { start_delete_selected(); }},
  };
  page_ = std::make_unique<CatalogListPage>(
      "admin_products", [this] { run_detached(controller_, controller_.load()); }, std::move(actions));
  ProductRowActions rows;
  rows.edit = [this](Product p) { start_edit(std::move(p)); };
  rows.save_to_file = [this](Product p) { start_export(std::move(p)); };
  rows.remove = [this](Product p) { start_delete(std::move(p)); };
  rows.toggle_active = [this](Product p) { toggle_active(std::move(p)); };
  // Without a connection these two callbacks stay empty, so the table has no analogs or journal
  // action to call.
  if (connected()) {
    rows.analogs = [this](Product p) { start_analogs(std::move(p)); };
    rows.journal = [this](Product p) { start_journal(std::move(p)); };
  }
  // Has to exist before the signal is connected below, since the handler rebuilds it without a
  // null check.
  table_box_ =
      std::make_unique<AdminProductsTableBox>(controller_, filter_, std::move(rows), appearance, storage);
  page_->set_table(*table_box_);

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, ProductListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, ProductListController::kTableRegion)) table_box_->rebuild();
  });
  // Sets the first state by hand, as no update signal has been received yet.
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Disconnected first, so an update sent during teardown cannot reach the toolbar or table while
// they are being destroyed.
ProductListPage::~ProductListPage() {
  updates_.disconnect();
}

// The floating button follows only a running create; loading and busy products affect the page's
// toolbar instead.
void ProductListPage::update_toolbar() {
  page_->update(controller_.selected_count(), controller_.loading(), controller_.any_busy());
  fab_.set_enabled(!controller_.is_create_submitting());
}

// Builds the unit picker's callbacks for a form. With a product id, chosen units are saved to that
// product at once; without one there is no product to update yet, so accept_units is used and the
// units travel with the form's data until submit_create. The lambdas hold the controller and not
// the page.
UnitCallbacks ProductListPage::unit_callbacks(std::optional<std::string> product_id) {
  UnitCallbacks callbacks;
  ProductListController* c = &controller_;
  if (connected()) {
    callbacks.list_units = [c](int page, int limit, std::optional<std::string> search) {
      return c->list_ws_units_for_picker(page, limit, std::move(search));
    };
  } else {
    callbacks.list_units = [c](int page, int limit, std::optional<std::string> search) {
      return c->list_units_for_picker(page, limit, std::move(search));
    };
  }
  if (product_id) {
    // The id is copied into the lambda because product_id is a parameter that ends with this call.
    callbacks.update_units = [c, id = *product_id](Gtk::Widget&, std::string, UnitData units) {
      return save_units(c, id, std::move(units));
    };
  } else {
    callbacks.update_units = accept_units;
  }
  return callbacks;
}

// Returns the controller's result unchanged, so the caller learns whether the units were saved.
Task<bool> ProductListPage::save_units(ProductListController* controller, std::string id, UnitData units) {
  auto save = controller->update_product_units(std::move(id), std::move(units));
  const bool saved = co_await std::move(save);
  co_return saved;
}

// --- create and edit ------------------------------------------------------------------

void ProductListPage::start_create(ProductFormInitialData initial) {
  ProductFormOptions options;
  options.mode = ProductFormMode::create;
  ProductListController* c = &controller_;
  options.on_submit = [c](ProductFormData data) { return submit_create(c, std::move(data)); };
  options.units = unit_callbacks(std::nullopt);
  options.manufacturers = manufacturer_callbacks(controller_);
  options.initial = std::move(initial);
  scope_.spawn(discard_form(show_product_form_dialog(*this, std::move(options))));
}

// Called by the form with its data; the result tells it whether the product was created. The texts
// are copied out of data, which leaves the manufacturer and unit intact for the call below. A form
// without a unit gets default_product_units().
Task<bool> ProductListPage::submit_create(ProductListController* controller, ProductFormData data) {
  ProductTexts texts{data.name, data.full_name, data.model, data.article, data.description};
  auto create = controller->create_product(std::move(texts), data.manufacturer,
                                           data.unit ? data.unit->units : default_product_units());
  const bool created = co_await std::move(create);
  co_return created;
}

void ProductListPage::start_edit(Product product) {
  ProductFormOptions options;
  options.mode = ProductFormMode::edit;
  ProductListController* c = &controller_;
  // Kept apart from the product so that the submit and unit callbacks stay tied to this product
  // whatever name or article is typed.
  const std::string id = product.id;
  options.on_submit = [c, id](ProductFormData data) { return submit_update(c, id, std::move(data)); };
  options.units = unit_callbacks(id);
  options.manufacturers = manufacturer_callbacks(controller_);
  // The form works with plain strings, so absent optional texts become empty ones. Units stay
  // optional: a product without them starts with no unit chosen.
  options.initial = ProductFormInitialData{
      product.name,
      product.full_name.value_or(""),
      product.model.value_or(""),
      product.article.value_or(""),
      product.description.value_or(""),
      product.manufacturer,
      product.units ? std::optional<Unit>(unit_of_product(*product.units)) : std::nullopt};
  // Takes what the form holds at that moment, including edits not yet saved, and opens a create
  // form with the prefix before the name. The edited product's id is not passed on.
  options.on_copy = [this](ProductFormData data) {
    start_create(ProductFormInitialData{tr("admin_product_copy_prefix") + " " + data.name, data.full_name,
                                        data.model, data.article, data.description, data.manufacturer,
                                        data.unit});
  };
  scope_.spawn(discard_form(show_product_form_dialog(*this, std::move(options))));
}

// Sends only the texts. The form's unit is not read here, because the callback from
// unit_callbacks(id) saves units separately.
Task<bool> ProductListPage::submit_update(ProductListController* controller, std::string id,
                                          ProductFormData data) {
  ProductTexts texts{data.name, data.full_name, data.model, data.article, data.description};
  auto update = controller->update_product(std::move(id), std::move(texts));
  const bool saved = co_await std::move(update);
  co_return saved;
}

void ProductListPage::toggle_active(Product product) {
  // Refuses a second press while the first change of this product is still running.
  if (controller_.is_busy(product.id)) return;
  // is_active is read before either branch moves the product, and only the chosen branch moves it.
  // An active product is deactivated, an inactive one activated.
  run_detached(controller_, product.is_active ? controller_.deactivate_product(std::move(product))
                                              : controller_.activate_product(std::move(product)));
}

// --- delete ------------------------------------------------------------------------------

Work<void> ProductListPage::delete_and_close(ProductListController* controller, Product product,
                                             DialogCloser closer) {
  // Tested when the work starts, and before the product is moved away: a second confirmation ends
  // here without closing the dialog.
  if (controller->is_busy(product.id)) co_return;
  auto remove = controller->delete_product(std::move(product));
  const bool deleted = co_await std::move(remove);
  // A failed delete leaves the confirmation open, so the user can try again or cancel.
  if (deleted) closer.close();
}

Work<void> ProductListPage::delete_selected_and_close(ProductListController* controller,
                                                      DialogCloser closer) {
  // The selection may have emptied or become busy while the confirmation was open, so the check
  // made in start_delete_selected is repeated.
  if (controller->selected_count() == 0 || controller->any_busy()) co_return;
  // No result is examined here: the dialog closes once the batch has finished, unlike the single
  // delete, which closes only on success.
  co_await controller->delete_selected_products();
  closer.close();
}

void ProductListPage::start_delete(Product product) {
  const std::string id = product.id;
  // Product name, an empty line, then the translated warning. Because the text is already composed
  // and translated, it is passed as plain text below and not as a key.
  const std::string message = product.name + "\n\n" + tr(TrKey(delete_warning_key()));
  scope_.spawn(show_reactive_delete_confirm_dialog<ProductListController>(
      *this, registry_, ProductListController::kDialogsRegion,
      [id](ProductListController& c) { return c.is_busy(id); },
      [product](ProductListController& c, DialogCloser closer) {
        // The lambda passes a copy and keeps its own product, so confirming again after a failure
        // still has the full product. The work receives the controller and no page pointer, as it
        // runs outside the page's scope.
        run_detached(c, delete_and_close(&c, product, std::move(closer)));
      },
      UiText::key("admin_delete_product_title"), UiText::plain(message)));
}

void ProductListPage::start_delete_selected() {
  // Nothing to confirm without a selection, and no batch may start while a product is busy.
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  scope_.spawn(show_reactive_delete_confirm_dialog<ProductListController>(
      *this, registry_, ProductListController::kDialogsRegion,
      [](ProductListController& c) { return c.any_busy(); },
      [](ProductListController& c, DialogCloser closer) {
        run_detached(c, delete_selected_and_close(&c, std::move(closer)));
      },
      UiText::key("admin_bulk_delete"), UiText::key(delete_warning_key())));
}

// --- files ---------------------------------------------------------------------------------

void ProductListPage::start_import() {
  // An import shares the create operation's busy mark, so the two exclude each other.
  if (controller_.is_create_submitting()) return;
  scope_.spawn(import_file(this));
}

// Lets the user pick a CSV file and hands it to the controller. Only a failure of the picking is
// caught here; the import itself is awaited outside the try block.
Task<void> ProductListPage::import_file(ProductListPage* self) {
  std::shared_ptr<PlatformFile> picked;
  try {
    auto pick = pick_import_file(platform_files(), {"csv"});
    picked = co_await std::move(pick);
  } catch (...) {
    catalog_notices().error(std::current_exception(), "root.import_products.failed");
    co_return;
  }
  ProductListController& c = self->controller_;
  // No file means there is nothing to import. The busy mark is read again because a create may
  // have begun while the picker was open.
  if (!picked || c.is_create_submitting()) co_return;
  // Busy from here: the file is read and prepared by the controller's
  // operation, which finishes even if the page is left.
  auto import = c.import_products_csv_file(std::move(picked));
  const bool imported = co_await std::move(import);
  (void)imported;
}

void ProductListPage::start_export_selected() {
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  scope_.spawn(export_selected(this));
}

// Fetches the selected products by key, writes them as one CSV file, then tells the controller. An
// exception from the fetch or the save goes to the notice and skips selection_exported.
Task<void> ProductListPage::export_selected(ProductListPage* self) {
  ProductListController& c = self->controller_;
  try {
    // The keys are taken once, before the wait, so ticks changed during the fetch do not alter
    // which products are exported.
    auto read = c.get_product_batch(c.selected_keys());
    std::vector<Product> products = co_await std::move(read);
    auto save = platform_files().save("products.csv", tr("admin_product_save_selected_to_file"),
                                      CsvIo::encode_for_download(products_csv_text(products)));
    const bool saved = co_await std::move(save);
    (void)saved;
    c.selection_exported();
  } catch (...) {
    catalog_notices().error(std::current_exception(), "root.products_list.failed");
  }
}

// Needs no busy check: the product is already at hand and the export neither reads nor changes the
// controller.
void ProductListPage::start_export(Product product) {
  scope_.spawn(export_one(this, std::move(product)));
}

// Writes a one-product file from the copy it was given, with the same CSV text builder as the bulk
// export. The page pointer is left unnamed because nothing of the page is needed.
Task<void> ProductListPage::export_one(ProductListPage*, Product product) {
  try {
    auto save = platform_files().save(product_csv_file_name(product), tr("admin_product_save_to_file"),
                                      CsvIo::encode_for_download(products_csv_text({product})));
    const bool saved = co_await std::move(save);
    (void)saved;
  } catch (...) {
    // A file that could not be written is not a silent success.
    catalog_notices().error(std::current_exception(), "root.products_list.failed");
  }
}

// --- analogs and the journal --------------------------------------------------------------

void ProductListPage::start_analogs(Product product) {
  ProductListController* c = &controller_;
  ProductAnalogsOptions options;
  options.product = std::move(product);
  options.list_products = [c](int page, int limit, std::optional<std::string> search) {
    return c->list_products_for_picker(page, limit, std::move(search));
  };
  scope_.spawn(show_product_analogs_dialog(*this, std::move(options)));
}

// Hands over the product's id together with its texts, so the dialog needs neither this page nor
// its controller.
void ProductListPage::start_journal(Product product) {
  ProductJournalArgs args;
  args.product_article = product.article;
  args.product_id = product.id;
  args.product_model = product.model;
  args.product_name = product.name;
  scope_.spawn(show_product_journal_dialog(*this, std::move(args)));
}

// --- the screen ------------------------------------------------------------------------------

WsProductListScreen::WsProductListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // An already registered controller is used again; the factory serves the case where the registry
  // has none.
  auto& controller = frame.registry.find_or_put<ProductListController>(
      [&frame] { return std::make_unique<ProductListController>(frame.customizer.notifier()); });
  auto& l = ServiceLocator::instance();
  // Storage is optional: when none is registered, the page gets a null pointer and passes it on to
  // the table.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ =
      std::make_unique<ProductListPage>(controller, frame.registry, &frame.customizer.notifier(), storage);
  // The layout receives the page by reference and its floating button by pointer, so the page is
  // built first.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->fab()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The controller stays registered with the route: coming back finds the
// same list, selection and manufacturer cache.
WsProductListScreen::~WsProductListScreen() {
  // Reverse of construction: the layout goes first because it still refers to the page and its
  // floating button.
  layout_.reset();
  page_.reset();
}

}  // namespace app
