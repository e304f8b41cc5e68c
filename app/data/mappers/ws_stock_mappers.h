// Warehouses, balances and journal entries: wire models to entities. The
// workspace id and the stored times of a stock, the workspace, author and
// operation of a plain entry, and the product, author and stock paths of a
// full journal row are not carried over.
#pragma once

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/ws_stock_model.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

Stock to_domain(const StockModel& model);
StockProductEntry to_domain(const StockProductEntryModel& model);
StockJournal to_domain(const StockJournalModel& model);
StockJournalFull to_domain(const StockJournalFullModel& model);
// Every counter of the reply.
PaginatedStockProducts to_domain(const ListStockProductsResponseDto& dto);
// The entries only.
PaginatedJournal to_domain(const ListJournalResponseDto& dto);
// Total, page and page count; the page size is dropped.
PaginatedJournalFull to_domain(const ListJournalFullResponseDto& dto);

// One item per product, in the order of `quantities`, quantities unchanged.
std::vector<MoveProductItemDto> move_items(const StockQuantities& quantities);
std::vector<InventoryItemDto> inventory_items(const StockQuantities& quantities);

}  // namespace app
