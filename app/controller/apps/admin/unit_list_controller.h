// The administrators' catalogue of the service's units of measure (route
// "/app/admin/unit_list"): units keyed by their id, paged from the server
// with the table's search, selected, created, edited, deleted, read in a
// batch for export and imported from a JSON file. Every server call is
// virtual so that a workspace's own units can replace them; the catalogue's
// use cases then stay available as the source units are copied from. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/unit.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class UnitsUseCases;

class UnitListController : public PagedCatalogController<Unit, std::int32_t> {
 public:
  static constexpr const char* kTableRegion = "unit_list_table";
  static constexpr const char* kToolbarRegion = "unit_list_toolbar";
  static constexpr const char* kDialogsRegion = "unit_list_dialogs";
  static constexpr int kPageSize = 20;
  // The busy key of a running create or import.
  static constexpr std::int32_t kCreateKey = -1;

  // Without `use_cases` they are taken from the service locator at on_init.
  UnitListController(AppearanceNotifier& appearance, UnitsUseCases* use_cases = nullptr,
                     CatalogNotices notices = catalog_notices());

  void on_init() override;

  // Whether units can be copied from the service-wide catalogue.
  virtual bool copies_from_catalogue() const { return false; }
  // A page of the service-wide catalogue; failures reach the caller.
  Work<PaginatedUnits> list_catalogue_units(int page, int limit, std::optional<std::string> search);

  bool is_create_submitting() const { return is_busy(kCreateKey); }

  Work<bool> create_unit(std::string name, UnitData data);
  Work<bool> update_unit(std::int32_t id, std::string name, UnitData data);
  Work<bool> delete_unit(Unit unit) { return delete_one(unit.id); }
  // The server's current state of those units, in its order; failures
  // reach the caller.
  virtual Work<std::vector<Unit>> get_unit_batch(std::vector<std::int32_t> ids);
  // The bytes of a file already checked to be UTF-8 JSON, sent as read.
  Work<bool> import_units_from_file(SharedBytes bytes);

 protected:
  UnitListController(AppearanceNotifier& appearance, CatalogSetup setup, UnitsUseCases* use_cases,
                     CatalogNotices notices);

  // The server calls of a create, an update and an import; the messages
  // they answer are not shown.
  virtual Task<void> send_create(std::string name, UnitData data);
  virtual Task<void> send_update(std::int32_t id, std::string name, UnitData data);
  virtual Task<void> send_import(SharedBytes bytes);

  std::int32_t key_of(const Unit& unit) const override { return unit.id; }
  Task<CatalogPage<Unit>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_all_keys() override;
  Task<void> delete_single(std::int32_t id) override;
  Task<BatchResult> delete_batch(std::vector<std::int32_t> ids) override;

 private:
  UnitsUseCases& use_cases();

  UnitsUseCases* use_cases_;
};

}  // namespace app
