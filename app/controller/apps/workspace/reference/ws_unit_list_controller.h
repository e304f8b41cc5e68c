// The units of measure of the current workspace (route "/app/ws/units"):
// the administrators' units list with every server call sent to the
// workspace's own units, and units copied in from the service-wide
// catalogue (picked there, then saved as a new workspace unit with no link
// back). The rows are shown in the catalogue's shape. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/unit_list_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/ws_unit.h"

namespace app {

class WsUnitsUseCases;

// The catalogue shape of a workspace unit (its workspace and source unit
// are not shown anywhere).
Unit to_unit(const WsUnit& unit);

class WsUnitListController : public UnitListController {
 public:
  static constexpr const char* kTableRegion = "ws_unit_list_table";
  static constexpr const char* kToolbarRegion = "ws_unit_list_toolbar";
  static constexpr const char* kDialogsRegion = "ws_unit_list_dialogs";

  // Without use cases they are taken from the service locator at on_init;
  // `catalogue` is where units are copied from.
  WsUnitListController(AppearanceNotifier& appearance, WsUnitsUseCases* use_cases = nullptr,
                       UnitsUseCases* catalogue = nullptr, CatalogNotices notices = catalog_notices());

  void on_init() override;

  bool copies_from_catalogue() const override { return true; }
  Work<std::vector<Unit>> get_unit_batch(std::vector<std::int32_t> ids) override;

 protected:
  Task<CatalogPage<Unit>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_all_keys() override;
  Task<void> delete_single(std::int32_t id) override;
  Task<BatchResult> delete_batch(std::vector<std::int32_t> ids) override;
  Task<void> send_create(std::string name, UnitData data) override;
  Task<void> send_update(std::int32_t id, std::string name, UnitData data) override;
  Task<void> send_import(SharedBytes bytes) override;

 private:
  WsUnitsUseCases& ws();

  WsUnitsUseCases* ws_;
};

}  // namespace app
