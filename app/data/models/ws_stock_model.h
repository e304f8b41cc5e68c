// Warehouses, balances and journal entries as the wire carries them, and the
// item records of a move and an inventory. Quantities and balances stay the
// decimal texts the server sent. A text marked optional is none when the
// reply leaves it unset or sends ""; unit sets are none when unset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/batch_result_dto.h"
#include "app/data/models/document_model.h"
#include "app/data/models/unit_model.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class StockMessage;
class StockProductEntry;
class StockJournalMessage;
class StockJournalFullMessage;
class ListStockProductsResponse;
class ListJournalResponse;
class ListJournalFullResponse;
}  // namespace quenlo

namespace app {

struct StockModel {
  std::string id;
  std::string workspace_id;
  std::string inn;
  std::string name;
  std::string path;
  bool is_provider = false;
  bool is_blocked = false;
  bool has_children = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static StockModel from_proto(const quenlo::StockMessage& stock);
  // {"id", "workspace_id", "inn", "name", "path", "is_provider",
  // "is_blocked", "has_children", "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const StockModel&) const = default;
};

struct StockProductEntryModel {
  std::string product_id;
  std::string product_name;
  std::string product_full_name;
  std::string product_model;
  std::string product_article;
  std::string manufacturer_inn;
  std::string manufacturer_name;
  std::optional<UnitDataModel> product_units;
  std::string balance;

  static StockProductEntryModel from_proto(const quenlo::StockProductEntry& entry);
  // {"product_id", "product_name", "product_full_name", "product_model",
  // "product_article", "manufacturer_inn", "manufacturer_name",
  // "product_units" (null when none), "balance"}.
  WireJson to_json() const;
  bool operator==(const StockProductEntryModel&) const = default;
};

struct StockJournalModel {
  std::string id;
  std::string workspace_id;
  std::string product_id;
  std::string quantity;
  std::optional<std::string> stock_dt_id;
  std::optional<std::string> stock_kt_id;
  std::string user_id;
  bool is_active = false;
  bool is_inventory = false;
  bool is_cancelled = false;
  std::optional<std::string> note;
  std::optional<std::string> storno_id;
  std::optional<DateTime> created_at;
  std::optional<std::string> operation_id;
  std::optional<std::string> product_name;
  std::optional<std::string> product_model;
  std::optional<std::string> product_article;
  std::vector<DocumentModel> documents;

  static StockJournalModel from_proto(const quenlo::StockJournalMessage& entry);
  // {"id", "workspace_id", "product_id", "quantity", "stock_dt_id"?,
  // "stock_kt_id"?, "user_id", "is_active", "is_inventory", "is_cancelled",
  // "note"?, "storno_id"?, "created_at"?, "operation_id"?, "product_name"?,
  // "product_model"?, "product_article"?, "documents"}.
  WireJson to_json() const;
  bool operator==(const StockJournalModel&) const = default;
};

struct StockJournalFullModel {
  std::string id;
  std::string workspace_id;
  std::string product_id;
  std::string quantity;
  std::optional<std::string> stock_dt_id;
  std::optional<std::string> stock_kt_id;
  std::string user_id;
  bool is_active = false;
  bool is_inventory = false;
  std::optional<std::string> note;
  std::optional<std::string> storno_id;
  std::optional<DateTime> created_at;
  std::string product_name;
  std::string product_full_name;
  std::string product_model;
  std::string product_article;
  std::string manufacturer_inn;
  std::string manufacturer_short_name;
  std::optional<std::string> stock_dt_name;
  std::optional<std::string> stock_dt_path;
  std::optional<std::string> stock_dt_inn;
  std::optional<std::string> stock_dt_org_name;
  std::optional<std::string> stock_kt_name;
  std::optional<std::string> stock_kt_path;
  std::optional<std::string> stock_kt_inn;
  std::optional<std::string> stock_kt_org_name;
  std::string user_name;
  std::string user_email;
  std::optional<UnitDataModel> product_units;
  bool is_cancelled = false;
  std::optional<std::string> operation_id;
  std::vector<DocumentModel> documents;

  // The plain and the full entry share tags 1 to 11 only: the inventory,
  // operation, document and cancel fields are read from the full message's
  // own tags.
  static StockJournalFullModel from_proto(const quenlo::StockJournalFullMessage& entry);
  // {"id", "workspace_id", "product_id", "quantity", "stock_dt_id"?,
  // "stock_kt_id"?, "user_id", "is_active", "is_inventory", "note"?,
  // "storno_id"?, "created_at"?, "product_name", "product_full_name",
  // "product_model", "product_article", "manufacturer_inn",
  // "manufacturer_short_name", "stock_dt_name"?, "stock_dt_path"?,
  // "stock_dt_inn"?, "stock_dt_org_name"?, "stock_kt_name"?,
  // "stock_kt_path"?, "stock_kt_inn"?, "stock_kt_org_name"?, "user_name",
  // "user_email", "product_units"?, "is_cancelled", "operation_id"?,
  // "documents"}.
  WireJson to_json() const;
  bool operator==(const StockJournalFullModel&) const = default;
};

struct ListStockProductsResponseDto {
  std::vector<StockProductEntryModel> products;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListStockProductsResponseDto from_proto(const quenlo::ListStockProductsResponse& reply);
  // {"products", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListStockProductsResponseDto&) const = default;
};

struct ListJournalResponseDto {
  std::vector<StockJournalModel> entries;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListJournalResponseDto from_proto(const quenlo::ListJournalResponse& reply);
  // {"entries", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListJournalResponseDto&) const = default;
};

struct ListJournalFullResponseDto {
  std::vector<StockJournalFullModel> entries;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListJournalFullResponseDto from_proto(const quenlo::ListJournalFullResponse& reply);
  // {"entries", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListJournalFullResponseDto&) const = default;
};

// One line of a move: a product and the quantity to transfer.
struct MoveProductItemDto {
  std::string product_id;
  std::string quantity;

  // {"product_id", "quantity"}.
  WireJson to_json() const { return {{"product_id", product_id}, {"quantity", quantity}}; }
  bool operator==(const MoveProductItemDto&) const = default;
};

// One line of an inventory: a product and its counted quantity.
struct InventoryItemDto {
  std::string product_id;
  std::string quantity;

  // {"product_id", "quantity"}.
  WireJson to_json() const { return {{"product_id", product_id}, {"quantity", quantity}}; }
  bool operator==(const InventoryItemDto&) const = default;
};

// The count and errors of a move, an inventory, a CSV import or a batch
// deletion of journal entries; the operation id some replies carry is not
// read.
using MoveProductResultDto = BatchResultDto;

}  // namespace app
