/*
 * Serves the shared units list from the workspace's own units. The base class runs the list and
 * calls the overrides here whenever something has to be read from or sent to the server. Answers
 * are turned into the catalogue's Unit on the way back, and the server's messages are dropped
 * where the base wants no result.
 */
#include "app/controller/apps/workspace/reference/ws_unit_list_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/ws_units_use_cases.h"

namespace app {
namespace {

CatalogSetup ws_unit_spec() {
  CatalogSetup setup;
  setup.table_region = WsUnitListController::kTableRegion;
  setup.toolbar_region = WsUnitListController::kToolbarRegion;
  setup.dialogs_region = WsUnitListController::kDialogsRegion;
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

// Awaits the call and drops its message, so the call fits the overrides that return nothing; a
// failure still passes through to the awaiter. The task is taken by value so that it lives in this
// coroutine until it is done.
template <typename T>
Task<void> ignore_message(Task<T> call) {
  T message = co_await std::move(call);
  (void)message;
}

}  // namespace

// Filled by position, so the order here must follow the field order of Unit.
Unit to_unit(const WsUnit& unit) {
  return Unit{unit.id, unit.name, unit.units, unit.created_at, unit.updated_at};
}

WsUnitListController::WsUnitListController(AppearanceNotifier& appearance, WsUnitsUseCases* use_cases,
                                           UnitsUseCases* catalogue, CatalogNotices notices)
    : UnitListController(appearance, ws_unit_spec(), catalogue, std::move(notices)), ws_(use_cases) {}

// A service passed to the constructor wins over the locator's. ws_ is settled before the base's
// on_init, so whatever that starts can already use it; an unregistered service leaves ws_ null.
void WsUnitListController::on_init() {
  if (!ws_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<WsUnitsUseCases>()) ws_ = &l.get<WsUnitsUseCases>();
  }
  UnitListController::on_init();
}

// Throws while no service is set. The overrides that are not coroutines throw straight at their
// caller, before any task exists.
WsUnitsUseCases& WsUnitListController::ws() {
  if (!ws_) throw std::logic_error("The workspace units service is not available.");
  return *ws_;
}

Task<CatalogPage<Unit>> WsUnitListController::list_page(int page, std::optional<std::string> search) {
  auto list = ws().list_ws_units(kPageSize, page, std::move(search));
  PaginatedWsUnits answer = co_await std::move(list);
  CatalogPage<Unit> out{{}, answer.page, answer.total, answer.total_pages};
  for (const auto& unit : answer.items) out.items.push_back(to_unit(unit));
  co_return out;
}

Task<std::vector<std::int32_t>> WsUnitListController::list_all_keys() {
  return ws().list_ws_unit_ids();
}

Task<void> WsUnitListController::delete_single(std::int32_t id) {
  return ignore_message(ws().delete_ws_unit(id));
}

Task<BatchResult> WsUnitListController::delete_batch(std::vector<std::int32_t> ids) {
  return ws().delete_ws_unit_batch(std::move(ids));
}

// The units come back in the order of the server's answer; they are not matched against the ids.
Work<std::vector<Unit>> WsUnitListController::get_unit_batch(std::vector<std::int32_t> ids) {
  auto batch = ws().get_ws_unit_batch(std::move(ids));
  std::vector<WsUnit> units = co_await std::move(batch);
  std::vector<Unit> out;
  for (const auto& unit : units) out.push_back(to_unit(unit));
  co_return out;
}

Task<void> WsUnitListController::send_create(std::string name, UnitData data) {
  return ignore_message(ws().create_ws_unit(std::move(name), std::move(data)));
}

Task<void> WsUnitListController::send_update(std::int32_t id, std::string name, UnitData data) {
  return ignore_message(ws().update_ws_unit(id, std::move(name), std::move(data)));
}

Task<void> WsUnitListController::send_import(SharedBytes bytes) {
  return ignore_message(ws().create_ws_unit_json(std::move(bytes)));
}

}  // namespace app
