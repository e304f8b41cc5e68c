/*
 * Maps stocks, balances and journal rows from wire models to entities, and in the other direction
 * turns a StockQuantities set into the item lists of move and inventory requests. The wide records
 * are filled field by name, while the stock and the page records are filled by position and depend
 * on the order of the entity's fields. Units and attached documents are delegated to the mappers
 * included below.
 */
#include "app/data/mappers/ws_stock_mappers.h"

#include "app/data/mappers/document_mappers.h"
#include "app/data/mappers/unit_mappers.h"

namespace app {
namespace {

// Keeps missing units missing instead of turning them into an empty UnitData, so a reader can
// still tell the two apart.
std::optional<UnitData> units_of(const std::optional<UnitDataModel>& units) {
  if (!units) return std::nullopt;
  return to_domain(*units);
}

// Serves both request types with one loop. Item must be an aggregate whose first field takes the
// product id and whose second takes the quantity. An empty set gives an empty list.
template <typename Item>
std::vector<Item> items_of(const StockQuantities& quantities) {
  std::vector<Item> items;
  items.reserve(quantities.size());
  for (const auto& [product_id, quantity] : quantities.entries()) items.push_back(Item{product_id, quantity});
  return items;
}

}  // namespace

Stock to_domain(const StockModel& m) {
  return {m.id, m.inn, m.name, m.path, m.is_provider, m.is_blocked, m.has_children};
}

StockProductEntry to_domain(const StockProductEntryModel& m) {
  StockProductEntry e;
  e.product_id = m.product_id;
  e.product_name = m.product_name;
  e.product_full_name = m.product_full_name;
  e.product_model = m.product_model;
  e.product_article = m.product_article;
  e.manufacturer_inn = m.manufacturer_inn;
  e.manufacturer_name = m.manufacturer_name;
  e.product_units = units_of(m.product_units);
  e.balance = m.balance;
  return e;
}

StockJournal to_domain(const StockJournalModel& m) {
  StockJournal e;
  e.id = m.id;
  e.product_id = m.product_id;
  e.quantity = m.quantity;
  e.stock_dt_id = m.stock_dt_id;
  e.stock_kt_id = m.stock_kt_id;
  e.is_active = m.is_active;
  e.is_inventory = m.is_inventory;
  e.is_cancelled = m.is_cancelled;
  e.note = m.note;
  e.storno_id = m.storno_id;
  e.created_at = m.created_at;
  e.product_name = m.product_name;
  e.product_model = m.product_model;
  e.product_article = m.product_article;
  e.documents = to_domain_list(m.documents);
  return e;
}

// The names, organisations and user of a full row come straight from the model, so no lookup is
// made here. Fields are assigned by name, and a field added to the entity keeps its default until
// a line is added for it.
StockJournalFull to_domain(const StockJournalFullModel& m) {
  StockJournalFull e;
  e.id = m.id;
  e.quantity = m.quantity;
  e.stock_dt_id = m.stock_dt_id;
  e.stock_kt_id = m.stock_kt_id;
  e.is_active = m.is_active;
  e.is_inventory = m.is_inventory;
  e.note = m.note;
  e.storno_id = m.storno_id;
  e.created_at = m.created_at;
  e.product_name = m.product_name;
  e.product_full_name = m.product_full_name;
  e.product_model = m.product_model;
  e.product_article = m.product_article;
  e.manufacturer_inn = m.manufacturer_inn;
  e.manufacturer_short_name = m.manufacturer_short_name;
  e.stock_dt_name = m.stock_dt_name;
  e.stock_dt_inn = m.stock_dt_inn;
  e.stock_dt_org_name = m.stock_dt_org_name;
  e.stock_kt_name = m.stock_kt_name;
  e.stock_kt_inn = m.stock_kt_inn;
  e.stock_kt_org_name = m.stock_kt_org_name;
  e.user_name = m.user_name;
  e.user_email = m.user_email;
  e.product_units = units_of(m.product_units);
  e.is_cancelled = m.is_cancelled;
  e.operation_id = m.operation_id;
  e.documents = to_domain_list(m.documents);
  return e;
}

PaginatedStockProducts to_domain(const ListStockProductsResponseDto& dto) {
  // The counters go page, limit, total, total_pages here, but total, page, total_pages in the full
  // journal below. Copying one list to the other would put the total where the page number
  // belongs.
  return {to_domain_list(dto.products), dto.page, dto.limit, dto.total, dto.total_pages};
}

PaginatedJournal to_domain(const ListJournalResponseDto& dto) {
  return {to_domain_list(dto.entries)};
}

PaginatedJournalFull to_domain(const ListJournalFullResponseDto& dto) {
  return {to_domain_list(dto.entries), dto.total, dto.page, dto.total_pages};
}

std::vector<MoveProductItemDto> move_items(const StockQuantities& quantities) {
  return items_of<MoveProductItemDto>(quantities);
}

std::vector<InventoryItemDto> inventory_items(const StockQuantities& quantities) {
  return items_of<InventoryItemDto>(quantities);
}

}  // namespace app
