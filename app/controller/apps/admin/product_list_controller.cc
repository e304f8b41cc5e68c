/*
 * Runs the product catalogue: reads pages of products, creates, edits, activates, deletes and
 * imports them, and writes them as CSV. Rows come through list_page, which completes their
 * manufacturers before the paging frame sees them. A change goes to the server first; then the
 * list either replaces the one row (activation) or asks the grid to start over (checked create,
 * edit, import). When the server refuses such a change, a notice tells it and the caller gets
 * false or an empty value. Services are plain pointers that may be null, so on_init, which fills
 * the gaps from the locator, must run before calls that need a service the constructor was not
 * given.
 */
#include "app/controller/apps/admin/product_list_controller.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/domain/usecases/ws_units_use_cases.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/csv_io.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/files/safe_file_name.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// The create, save and import changes stay null in this setup because the methods below name their
// own changes. select_all_failed_key stays empty too, so a failed select-all falls back to the
// listing's text.
CatalogSetup product_setup() {
  CatalogSetup setup;
  setup.table_region = ProductListController::kTableRegion;
  setup.toolbar_region = ProductListController::kToolbarRegion;
  setup.dialogs_region = ProductListController::kDialogsRegion;
  setup.list_failed_key = "root.products_list.failed";
  setup.delete_failed_key = "root.delete_product.failed";
  setup.delete_change = "change_product_delete";
  setup.deleted_text_key = "admin_product_deleted";
  setup.batch.done = BatchDoneNotice::keys_sent;
  return setup;
}

// Fills a slot only while it is null, so a service handed to the constructor wins over the
// registered one. An unregistered type leaves the slot null, which is why the users of these
// pointers check them. The slot does not own the service.
template <typename T>
void take_from_locator(T*& slot) {
  if (slot) return;
  auto& l = ServiceLocator::instance();
  if (l.is_registered<T>()) slot = &l.get<T>();
}

// An absent short name and an empty one count the same; either makes with_manufacturers look the
// organisation up.
bool lacks_short_name(const Org& org) {
  return !org.short_name || org.short_name->empty();
}

// Stands in for a failed unit listing: page 1 of 0 with no items, so a picker gets a well-formed
// answer instead of an exception.
PaginatedUnits empty_unit_page() {
  PaginatedUnits page;
  page.page = 1;
  page.limit = 20;
  page.total = 0;
  page.total_pages = 0;
  return page;
}

}  // namespace

// Builds nine cells in the order of the nine_columns headers used by products_csv_text; adding or
// moving a cell means changing both. The last two cells are left empty.
std::vector<std::string> product_csv_row(const Product& p) {
  auto text = [](const std::optional<std::string>& v) { return v.value_or(""); };
  std::string full_name = text(p.full_name);
  // The full name falls back to the description, then to the name. With no full name and the
  // description "Steel bolt", that text appears both in the second cell and in the description
  // cell.
  if (full_name.empty()) full_name = text(p.description);
  if (full_name.empty()) full_name = p.name;
  std::string unit;
  // The unit cell joins both names with a slash: name "kg" and full name "kilogram" give
  // "kg/kilogram". A product without units gets an empty cell.
  if (p.units) unit = p.units->base.name + "/" + p.units->base.full_name;
  return {p.name,
          full_name,
          text(p.model),
          text(p.article),
          text(p.description),
          p.manufacturer ? p.manufacturer->inn : std::string(),
          unit,
          "",
          ""};
}

std::string products_csv_text(const std::vector<Product>& products) {
  std::vector<CsvRecord> rows;
  for (const auto& p : products) rows.push_back(product_csv_row(p));
  return CsvIo::build_export_text(CsvHeaderController::nine_columns().localized_headers(), rows);
}

// Makes a file name from the product name by keeping ASCII letters, digits, "_", "-" and
// whitespace and turning each other character into "_". In UTF-8, "é" is the bytes C3 A9: C3
// becomes "_", A9 is skipped as a continuation byte, so "é5" gives "_5.csv".
std::string product_csv_file_name(const Product& product) {
  std::string out;
  for (unsigned char c : product.name) {
    if ((c & 0xC0) == 0x80) continue;  // one "_" per character, not per byte
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
                      c == '\v';
    out += kept ? static_cast<char>(c) : '_';
  }
  return safe_file_base_name(out + ".csv", "product.csv");
}

// services and notices are copied, not moved, because the nested organisation controller is built
// from them as well. It gets services.orgs as passed here; a service that on_init finds later goes
// into services_.
ProductListController::ProductListController(AppearanceNotifier& appearance, ProductCatalogServices services,
                                             CatalogNotices notices)
    : PagedCatalogController(appearance, product_setup(), notices),
      services_(services),
      orgs_(std::make_unique<OrgListController>(appearance, services.orgs, notices)) {}

// Destroying orgs_ through its unique_ptr needs the full OrgListController type at the point where
// this destructor is compiled.
ProductListController::~ProductListController() = default;

void ProductListController::on_init() {
  take_from_locator(services_.products);
  take_from_locator(services_.orgs);
  take_from_locator(services_.ws_orgs);
  take_from_locator(services_.units);
  take_from_locator(services_.ws_units);
  orgs_->on_init();
  MyController::on_init();
}

// The nested controller closes first, while this one is still open; the base then ends its own
// operations.
void ProductListController::on_close() {
  orgs_->on_close();
  PagedCatalogController::on_close();
}

// Marks the given operation as a manufacturer change before awaiting it. The result passes through
// unchanged, and an exception from it reaches the caller, since nothing is caught here.
Work<bool> ProductListController::manufacturer_change(Work<bool> change) {
  co_await changes("change_product_manufacturer");
  const bool ok = co_await std::move(change);
  co_return ok;
}

// Throws instead of returning null, so a method that calls it inside its try tells a missing
// service through the same notice as a failed request.
ProductsUseCases& ProductListController::products() {
  if (!services_.products) throw std::logic_error("The products service is not available.");
  return *services_.products;
}

// --- paging -----------------------------------------------------------------------

Task<CatalogPage<Product>> ProductListController::list_page(int page, std::optional<std::string> search) {
  // The service takes the page size before the page number, the reverse of the pickers' own
  // parameters.
  auto list = products().list_products(kPageSize, page, std::move(search));
  PaginatedProducts answer = co_await std::move(list);
  // Only items is moved out of the answer, so its counters can still be read below. The page is
  // held back until the manufacturer lookups end, and rows therefore arrive complete.
  auto completed = with_manufacturers(std::move(answer.items));
  std::vector<Product> items = co_await std::move(completed);
  co_return CatalogPage<Product>{std::move(items), answer.page, answer.total, answer.total_pages};
}

// Works in three passes: collect the distinct INNs that need a lookup, read them one after another
// into manufacturers_, then fill the items from that cache. Twenty products sharing two unknown
// INNs cost two lookups, and later pages with the same INNs cost none.
Task<std::vector<Product>> ProductListController::with_manufacturers(std::vector<Product> items) {
  std::vector<std::string> wanted;
  for (const auto& p : items) {
    if (!p.manufacturer || p.manufacturer->inn.empty() || !lacks_short_name(*p.manufacturer)) continue;
    const std::string& inn = p.manufacturer->inn;
    if (manufacturers_.count(inn) || std::find(wanted.begin(), wanted.end(), inn) != wanted.end()) continue;
    wanted.push_back(inn);
  }
  // The global organisation is tried first, the workspace one second. co_await is not allowed
  // inside a catch handler, so the second attempt follows the first try block, and a success skips
  // it with continue.
  for (const auto& inn : wanted) {
    try {
      if (!services_.orgs) throw std::logic_error("no organisations");
      auto read = services_.orgs->get_org(inn);
      Org org = co_await std::move(read);
      // Cached even if the organisation read has no short name either; it is then not asked for
      // again.
      manufacturers_[inn] = std::move(org);
      continue;
    } catch (...) {
    }
    try {
      if (!services_.ws_orgs) throw std::logic_error("no workspace organisations");
      auto read = services_.ws_orgs->get_ws_org(inn);
      WsOrg org = co_await std::move(read);
      manufacturers_[inn] = to_org(org);
    } catch (...) {
      // Tried again with the next page.
    }
  }
  // Also serves INNs cached by earlier pages. The whole manufacturer is replaced, not just its
  // short name; when both lookups failed, the product keeps what the listing sent.
  for (auto& p : items) {
    if (!p.manufacturer || !lacks_short_name(*p.manufacturer)) continue;
    auto found = manufacturers_.find(p.manufacturer->inn);
    if (found != manufacturers_.end()) p.manufacturer = found->second;
  }
  co_return items;
}

// The keys of this list are product ids, the same values that delete_batch and the selection's
// activation calls send back to the server.
Task<std::vector<std::string>> ProductListController::list_all_keys() {
  return products().list_product_ids();
}

Work<std::vector<Product>> ProductListController::get_product_batch(std::vector<std::string> ids) {
  return as_work(this, products().get_product_batch(std::move(ids)));
}

// Every failure becomes an empty result without a notice, so the caller cannot tell a missing
// product from a failed request.
Work<std::optional<Product>> ProductListController::get_product(std::string id) {
  try {
    auto call = products().get_product(std::move(id));
    Product product = co_await std::move(call);
    co_return product;
  } catch (...) {
  }
  co_return std::nullopt;
}

// Returns the service's page as it is: manufacturers are not completed here, unlike in list_page.
// Note the swapped order of limit and page.
Work<PaginatedProducts> ProductListController::list_products_for_picker(int page, int limit,
                                                                        std::optional<std::string> search) {
  return as_work(this, products().list_products(limit, page, std::move(search), true));
}

// --- single products ----------------------------------------------------------------

Work<bool> ProductListController::create_product(ProductTexts texts, std::optional<Org> manufacturer,
                                                 UnitData units) {
  // Filled by position, so the order must follow the fields of NewProduct. The change is marked
  // inside create_product_id, not here.
  NewProduct product{std::move(texts.name),    std::move(texts.full_name),   std::move(texts.model),
                     std::move(texts.article), std::move(texts.description), std::move(manufacturer),
                     std::move(units)};
  auto create = create_product_id(std::move(product));
  std::optional<std::string> id = co_await std::move(create);
  co_return id.has_value();
}

// Creates a product in up to three server steps: create the manufacturer if it is not from the
// database, copy it to the workspace, then create the product with the manufacturer's INN. Returns
// the new id, or nothing after a failure that has already been told.
Work<std::optional<std::string>> ProductListController::create_product_id(NewProduct product) {
  co_await changes("change_product_create");
  // A name of blanks only is refused too. The check stands before begin_busy, so this early return
  // leaves no busy mark behind.
  if (text::trim(product.name).empty()) {
    notices().error_text(tr("admin_product_name_required"));
    co_return std::nullopt;
  }
  begin_busy(kNewKey);
  std::optional<std::string> created;
  try {
    std::optional<std::string> inn;
    // A manufacturer with an empty INN is left out, and the product is created without one.
    if (product.manufacturer && !product.manufacturer->inn.empty()) {
      const Org& maker = *product.manufacturer;
      inn = maker.inn;
      // The later calls pass only the INN, so this is where the organisation's details reach the
      // server. A failure here stops the whole creation, unlike a failed workspace copy. An
      // organisation with no source set is taken as already existing.
      if (maker.source && *maker.source != kOrgSourceDb) {
        if (!services_.orgs) throw std::logic_error("The organisations service is not available.");
        auto create = services_.orgs->create_org(maker);
        std::string message = co_await std::move(create);
        (void)message;
      }
      try {
        if (services_.ws_orgs) {
          auto copy = services_.ws_orgs->copy_global_org(maker.inn);
          WsOrg copied = co_await std::move(copy);
          (void)copied;
        }
      } catch (...) {
        // Already in the workspace, or not copyable: the product is still made.
      }
    }
    ProductTexts trimmed{text::trim(product.name), text::trim(product.full_name), text::trim(product.model),
                         text::trim(product.article), text::trim(product.description)};
    auto create = products().create_product(std::move(trimmed), std::move(product.units), std::move(inn));
    std::string id = co_await std::move(create);
    request_grid_reset();
    notices().info(tr("admin_product_created"));
    created = std::move(id);
  } catch (...) {
    notices().error(std::current_exception(), "root.create_product.failed");
  }
  // Reached after success and failure alike, because the catch above ends the exception;
  // begin_busy and end_busy must stay paired.
  end_busy(kNewKey);
  co_return created;
}

// The plain variant of create_product_id: texts are not trimmed, an empty name is not refused, the
// manufacturer is neither created nor copied, and no busy mark or grid reset follows. An empty INN
// is passed on as given.
Work<std::optional<std::string>> ProductListController::create_product_as_given(NewProduct product) {
  co_await changes("change_product_create");
  std::optional<std::string> created;
  try {
    std::optional<std::string> inn;
    if (product.manufacturer) inn = product.manufacturer->inn;
    ProductTexts texts{std::move(product.name), std::move(product.full_name), std::move(product.model),
                       std::move(product.article), std::move(product.description)};
    auto create = products().create_product(std::move(texts), std::move(product.units), std::move(inn));
    std::string id = co_await std::move(create);
    notices().info(tr("ws_product_created"));
    created = std::move(id);
  } catch (...) {
    notices().error(std::current_exception(), "root.create_product.failed");
  }
  co_return created;
}

Work<bool> ProductListController::update_product(std::string id, ProductTexts texts) {
  // The request is built while id still holds its value; the next statement moves id away for the
  // busy mark.
  auto update = products().update_product(id, std::move(texts));
  return as_change(this, changes("change_product_save"),
                   changed_on_server(std::move(id), std::move(update), "root.update_product.failed"));
}

Work<bool> ProductListController::update_product_units(std::string id, UnitData units) {
  auto update = products().update_product_units(id, std::move(units));
  return as_change(this, changes("change_product_units"),
                   changed_on_server(std::move(id), std::move(update), "root.update_product_units.failed"));
}

// Shared course of the edits: mark the row busy, await the request, ask for a grid reset on
// success or tell the failure under failed_key. Success shows no notice here; the caller learns it
// from the result.
Task<bool> ProductListController::changed_on_server(std::string id, Task<std::string> change,
                                                    const char* failed_key) {
  begin_busy(id);
  bool done = false;
  try {
    std::string message = co_await std::move(change);
    (void)message;
    request_grid_reset();
    done = true;
  } catch (...) {
    notices().error(std::current_exception(), failed_key);
  }
  end_busy(id);
  co_return done;
}

Work<bool> ProductListController::activate_product(Product product) {
  return as_change(this, changes("change_product_activate"), set_active(std::move(product), true));
}

Work<bool> ProductListController::deactivate_product(Product product) {
  return as_change(this, changes("change_product_deactivate"), set_active(std::move(product), false));
}

// Changes the loaded row instead of resetting the grid, so the user keeps the pages already
// scrolled.
Task<bool> ProductListController::set_active(Product product, bool active) {
  const std::string id = product.id;
  begin_busy(id);
  bool ok = false;
  try {
    auto call = active ? products().activate_product(id) : products().deactivate_product(id);
    std::string message = co_await std::move(call);
    (void)message;
    // The server's answer carries only a message, so the new row is the caller's product with the
    // flag flipped and updated_at taken from the local clock. The server's own time appears once
    // the list is read again.
    ProductChanges changes;
    changes.is_active = active;
    changes.updated_at = DateTime::from_time_point(std::chrono::system_clock::now());
    replace_row(id, product.copy_with(changes));
    notices().info(tr(TrKey(active ? "admin_product_activated" : "admin_product_deactivated")));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(),
                    active ? "root.activate_product.failed" : "root.deactivate_product.failed");
  }
  end_busy(id);
  co_return ok;
}

// Nothing is caught here: a failure has to reach the awaiting base, which would otherwise take the
// product as deleted.
Task<void> ProductListController::delete_single(std::string id) {
  auto remove = products().delete_product(std::move(id));
  std::string message = co_await std::move(remove);
  (void)message;
}

// --- the selection ----------------------------------------------------------------

Task<BatchResult> ProductListController::delete_batch(std::vector<std::string> ids) {
  return products().delete_product_batch(std::move(ids));
}

// Uses the same change name as activating one product, so both count as the same kind of change.
// The ids come from run_on_selection; the lambda only picks the request.
Work<void> ProductListController::activate_selected_products() {
  co_await changes("change_product_activate");
  auto run = run_on_selection(
      [this](std::vector<std::string> ids) { return products().activate_product_batch(std::move(ids)); },
      "admin_product_activated", "root.activate_product.failed");
  co_await std::move(run);
}

Work<void> ProductListController::deactivate_selected_products() {
  co_await changes("change_product_deactivate");
  auto run = run_on_selection(
      [this](std::vector<std::string> ids) { return products().deactivate_product_batch(std::move(ids)); },
      "admin_product_deactivated", "root.deactivate_product.failed");
  co_await std::move(run);
}

// The row sync is requested before the update, so the rebuilt table already finds the request when
// it drops the selection marks.
void ProductListController::selection_exported() {
  clear_selection();
  request_row_sync();
  update_table_and_toolbar();
}

// --- CSV ---------------------------------------------------------------------------

namespace {

// Rows the server refuses inside an accepted piece do not clear ok; only an exception does.
struct ProductsCsvOutcome {
  bool accepted_any = false;  // a piece was taken
  bool ok = false;            // every piece was taken
};

// A product CSV import from its picked file (read, checked and rewritten
// first) or normalised bytes to the server's answers, told; nothing of a
// controller, so it can finish after its screen is gone.
Task<ProductsCsvOutcome> send_products_csv(ProductsUseCases* products, CatalogNotices notices,
                                           std::shared_ptr<PlatformFile> file,
                                           std::vector<std::uint8_t> csv) {
  ProductsCsvOutcome outcome;
  // Without a file, csv is taken as already normalised and goes straight to cutting. With one, csv
  // is overwritten by the file's normalised content.
  if (file) {
    auto read = read_import_file_quietly(std::move(file), [notices] {
      if (notices.error_text) notices.error_text(tr("import_file_too_large"));
    });
    std::optional<PickedFileBytes> picked = co_await std::move(read);
    // No file content: both flags stay false, and the too-large case has been told by the callback
    // above.
    if (!picked) co_return outcome;
    try {
      // Imports are read against the seven-column layout, while the export above writes nine.
      auto normalising =
          CsvHeaderController::seven_columns().normalize_import_off_loop(std::move(picked->bytes));
      CsvImportResult normalised = co_await std::move(normalising);
      csv = std::move(normalised.bytes);
    } catch (const CsvFormatError&) {
      if (notices.error_text) notices.error_text(tr("admin_product_csv_bad_headers"));
      co_return outcome;
    } catch (const std::exception& e) {
      if (notices.error_text) notices.error_text(e.what());
      co_return outcome;
    }
  }
  BatchResult done;
  std::exception_ptr failure;
  try {
    if (!products) throw std::logic_error("The products service is not available.");
    // A file of many megabytes: decoding and cutting it runs on a worker.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(csv));
    // std::function needs a copyable callable. Capturing the shared pointer keeps such copies
    // cheap and keeps the bytes alive while the worker reads them.
    std::function<std::vector<std::vector<std::uint8_t>>()> cut = [bytes] {
      return split_csv_for_upload(*bytes);
    };
    auto cutting = run_blocking(std::move(cut));
    std::vector<std::vector<std::uint8_t>> pieces = co_await std::move(cutting);
    // Pieces go strictly one after another, and counts add up as they are accepted. If two pieces
    // import 500 rows each and the third throws, done.count is 1000 and accepted_any is true, so
    // the failure is told together with those 1000 rows.
    for (auto& piece : pieces) {
      auto send = products->create_product_csv(std::move(piece));
      CreateProductCSVResult result = co_await std::move(send);
      outcome.accepted_any = true;
      done.count += result.count;
      for (auto& error : result.errors) done.errors.push_back(std::move(error));
    }
  } catch (...) {
    // Kept for later, so that the choice of notice below can weigh the failure against what was
    // already accepted.
    failure = std::current_exception();
  }
  // One notice: the import, or the rows the server refused with the count
  // it imported; a failed piece with what the pieces before it did (they
  // stay imported).
  if (!failure) {
    report_catalog_batch(notices, done, "admin_product_imported", 0,
                         BatchTelling{BatchDoneNotice::plain, BatchRefusalNotice::counted});
  } else if (outcome.accepted_any && notices.error_after) {
    notices.error_after(failure, "root.import_products.failed",
                        batch_outcome_text(tr("admin_product_imported"), done));
  } else if (notices.error) {
    // Used when nothing was accepted, and also when error_after is not set; the partial count is
    // then not told.
    notices.error(failure, "root.import_products.failed");
  }
  outcome.ok = !failure;
  co_return outcome;
}

}  // namespace

Work<bool> ProductListController::import_products_from_file(std::vector<std::uint8_t> csv) {
  return as_change(this, changes("change_products_import"), run_csv_import(nullptr, std::move(csv)));
}

Work<bool> ProductListController::import_products_csv_file(std::shared_ptr<PlatformFile> file) {
  return as_change(this, changes("change_products_import"), run_csv_import(std::move(file), {}));
}

// Shares the busy key of product creation. A null products service is passed on as it is, because
// send_products_csv tells it like a failed import.
Task<bool> ProductListController::run_csv_import(std::shared_ptr<PlatformFile> file,
                                                 std::vector<std::uint8_t> csv) {
  begin_busy(kNewKey);
  auto sending = send_products_csv(services_.products, notices(), std::move(file), std::move(csv));
  const ProductsCsvOutcome outcome = co_await std::move(sending);
  // The list is read again only when every piece was accepted.
  if (outcome.ok) request_grid_reset();
  end_busy(kNewKey);
  co_return outcome.ok;
}

// --- units -------------------------------------------------------------------------

Work<PaginatedUnits> ProductListController::list_units_for_picker(int page, int limit,
                                                                  std::optional<std::string> search) {
  // A missing service and a failed request take the same way out: one notice, then the empty page,
  // so the picker never sees an exception.
  try {
    if (!services_.units) throw std::logic_error("The units service is not available.");
    auto list = services_.units->list_units(limit, page, std::move(search));
    PaginatedUnits answer = co_await std::move(list);
    co_return answer;
  } catch (...) {
    notices().error(std::current_exception(), "root.units_list.failed");
  }
  co_return empty_unit_page();
}

Work<PaginatedUnits> ProductListController::list_ws_units_for_picker(int page, int limit,
                                                                     std::optional<std::string> search) {
  try {
    if (!services_.ws_units) throw std::logic_error("The workspace units service is not available.");
    auto list = services_.ws_units->list_ws_units(limit, page, std::move(search));
    PaginatedWsUnits answer = co_await std::move(list);
    // Workspace units are rewritten as plain units so that a picker handles one page type for both
    // sources. The counters are the server's own, and Unit is filled by position.
    PaginatedUnits out;
    out.page = answer.page;
    out.limit = answer.limit;
    out.total = answer.total;
    out.total_pages = answer.total_pages;
    for (auto& u : answer.items) {
      out.items.push_back(Unit{u.id, std::move(u.name), std::move(u.units), u.created_at, u.updated_at});
    }
    co_return out;
  } catch (...) {
    notices().error(std::current_exception(), "root.units_list.failed");
  }
  co_return empty_unit_page();
}

}  // namespace app
