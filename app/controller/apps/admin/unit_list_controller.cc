/*
 * Runs the administrators' list of units on top of the shared paged catalogue, passing its page,
 * key and delete requests to the units use cases. Creating, updating and importing follow one
 * course: wait for the named change if the setup has one, mark a key busy, send, refresh the list,
 * report, and clear the mark. Failures in the sending part become a notice and a false answer. An
 * update swaps one row in place, while a create or import asks for a grid reset.
 */
#include "app/controller/apps/admin/unit_list_controller.h"

#include <chrono>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

CatalogSetup unit_spec() {
  CatalogSetup setup;
  setup.table_region = UnitListController::kTableRegion;
  setup.toolbar_region = UnitListController::kToolbarRegion;
  setup.dialogs_region = UnitListController::kDialogsRegion;
  setup.list_failed_key = "root.units_list.failed";
  setup.delete_failed_key = "root.delete_unit.failed";
  setup.deleted_text_key = "admin_unit_deleted";
  setup.batch.done = BatchDoneNotice::keys_sent;
  setup.create_change = "change_unit_create";
  setup.save_change = "change_unit_save";
  setup.delete_change = "change_unit_delete";
  setup.import_change = "change_units_import";
  return setup;
}

}  // namespace

UnitListController::UnitListController(AppearanceNotifier& appearance, UnitsUseCases* use_cases,
                                       CatalogNotices notices)
    : UnitListController(appearance, unit_spec(), use_cases, std::move(notices)) {}

// Lets a caller supply other regions, texts and change names. The use cases are held as a plain
// pointer, so they must outlive the controller; null means they are looked up in on_init.
UnitListController::UnitListController(AppearanceNotifier& appearance, CatalogSetup setup,
                                       UnitsUseCases* use_cases, CatalogNotices notices)
    : PagedCatalogController(appearance, std::move(setup), std::move(notices)), use_cases_(use_cases) {}

void UnitListController::on_init() {
  // Use cases given to the constructor win over the service locator. If neither supplies them the
  // pointer stays null, and the failure shows only when use_cases() is first called.
  if (!use_cases_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<UnitsUseCases>()) use_cases_ = &l.get<UnitsUseCases>();
  }
  MyController::on_init();
}

UnitsUseCases& UnitListController::use_cases() {
  if (!use_cases_) throw std::logic_error("The units service is not available.");
  return *use_cases_;
}

Task<CatalogPage<Unit>> UnitListController::list_page(int page, std::optional<std::string> search) {
  auto list = use_cases().list_units(kPageSize, page, std::move(search));
  PaginatedUnits answer = co_await std::move(list);
  // The page number comes from the answer rather than the request, so the catalogue follows the
  // page the service says it returned.
  co_return CatalogPage<Unit>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
}

Work<PaginatedUnits> UnitListController::list_catalogue_units(int page, int limit,
                                                              std::optional<std::string> search) {
  // This is no coroutine, so missing use cases throw straight at the caller here instead of
  // through the returned work.
  return as_work(this, use_cases().list_units(limit, page, std::move(search)));
}

Task<void> UnitListController::send_create(std::string name, UnitData data) {
  auto create = use_cases().create_unit(std::move(name), std::move(data));
  Unit created = co_await std::move(create);
  (void)created;
}

Task<void> UnitListController::send_update(std::int32_t id, std::string name, UnitData data) {
  auto update = use_cases().update_unit(id, std::move(name), std::move(data));
  std::string message = co_await std::move(update);
  (void)message;
}

Task<void> UnitListController::send_import(SharedBytes bytes) {
  auto import = use_cases().create_units_json(std::move(bytes));
  std::string message = co_await std::move(import);
  (void)message;
}

Task<std::vector<std::int32_t>> UnitListController::list_all_keys() {
  return use_cases().list_unit_ids();
}

Task<void> UnitListController::delete_single(std::int32_t id) {
  auto remove = use_cases().delete_unit(id);
  std::string message = co_await std::move(remove);
  (void)message;
}

Task<BatchResult> UnitListController::delete_batch(std::vector<std::int32_t> ids) {
  return use_cases().delete_unit_batch(std::move(ids));
}

Work<bool> UnitListController::create_unit(std::string name, UnitData data) {
  // The change name may be null in a setup passed to the second constructor; the wait is then
  // skipped.
  if (setup().create_change) co_await changes(setup().create_change);
  const std::string trimmed = text::trim(name);
  // A blank name leaves before begin_busy, so there is no busy mark to clear on this path.
  if (trimmed.empty()) {
    notices().error_text(tr("admin_unit_name_required"));
    co_return false;
  }
  begin_busy(kCreateKey);
  bool ok = false;
  try {
    auto create = send_create(trimmed, std::move(data));
    co_await std::move(create);
    // The created unit is not kept by send_create, so the new row can reach the table only by
    // loading it again.
    request_grid_reset();
    notices().info(tr("admin_unit_created"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.create_unit.failed");
  }
  // Reached after success and failure alike, because the handler above swallows every exception;
  // an early return inside the try block would leave the key busy.
  end_busy(kCreateKey);
  co_return ok;
}

Work<bool> UnitListController::update_unit(std::int32_t id, std::string name, UnitData data) {
  if (setup().save_change) co_await changes(setup().save_change);
  const std::string trimmed = text::trim(name);
  if (trimmed.empty()) {
    notices().error_text(tr("admin_unit_name_required"));
    co_return false;
  }
  begin_busy(id);
  bool ok = false;
  try {
    // The data is copied here because the same value is moved into the local row once the service
    // has accepted it.
    auto update = send_update(id, trimmed, data);
    co_await std::move(update);
    Unit row;
    row.id = id;
    row.name = trimmed;
    row.units = std::move(data);
    // The row is looked up after the wait, since the loaded rows may have changed meanwhile. When
    // it is no longer loaded, the creation time keeps its default.
    if (const Unit* loaded = find(id)) row.created_at = loaded->created_at;
    // The service's answer carries no unit, so the local clock stands in for the update time until
    // the row is loaded again.
    row.updated_at = DateTime::from_time_point(std::chrono::system_clock::now());
    replace_row(id, row);
    notices().info(tr("admin_unit_updated"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_unit.failed");
  }
  end_busy(id);
  co_return ok;
}

Work<std::vector<Unit>> UnitListController::get_unit_batch(std::vector<std::int32_t> ids) {
  return as_work(this, use_cases().get_unit_batch(std::move(ids)));
}

Work<bool> UnitListController::import_units_from_file(SharedBytes bytes) {
  if (setup().import_change) co_await changes(setup().import_change);
  // Import shares its busy key with create_unit, as neither has a unit id to mark yet.
  begin_busy(kCreateKey);
  bool ok = false;
  try {
    auto import = send_import(std::move(bytes));
    co_await std::move(import);
    // One file can add many units, so the grid is reset rather than patched row by row.
    request_grid_reset();
    notices().info(tr("admin_unit_imported"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.import_units.failed");
  }
  end_busy(kCreateKey);
  co_return ok;
}

}  // namespace app
