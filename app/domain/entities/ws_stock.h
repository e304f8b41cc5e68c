// The warehouses (stocks) of the current workspace and its stock journal.
// Quantities and balances are decimal texts exactly as the server or the
// user wrote them; nothing here parses or reformats them. `StockProductEntry`
// is the entity, distinct from the protocol message of the same name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/document.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/paging.h"
#include "app/domain/entities/unit.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// One warehouse of the tree. The path is dotted: "1", "2" for top-level
// stocks, the parent's path, "." and a number for a child.
struct Stock {
  std::string id;
  std::string inn;  // the organisation the stock belongs to
  std::string name;
  std::string path;
  bool is_provider = false;
  bool is_blocked = false;
  bool has_children = false;  // known without loading the children
  bool operator==(const Stock&) const = default;
};

// One product held on a stock, with its balance.
struct StockProductEntry {
  std::string product_id;
  std::string product_name;
  std::string product_full_name;
  std::string product_model;
  std::string product_article;
  std::string manufacturer_inn;
  std::string manufacturer_name;
  std::optional<UnitData> product_units;  // none when the server sends none
  std::string balance;
  bool operator==(const StockProductEntry&) const = default;
};

// One journal entry as the product journal and a reversal return it. The
// receiving (debit) and giving (credit) stocks are none when the entry has
// no such side: a receipt from outside has no giving stock.
struct StockJournal {
  std::string id;
  std::string product_id;
  std::string quantity;
  std::optional<std::string> stock_dt_id;
  std::optional<std::string> stock_kt_id;
  bool is_active = false;
  bool is_inventory = false;
  bool is_cancelled = false;
  std::optional<std::string> note;
  std::optional<std::string> storno_id;  // the reversal linked to the entry
  std::optional<DateTime> created_at;
  std::optional<std::string> product_name;
  std::optional<std::string> product_model;
  std::optional<std::string> product_article;
  std::vector<Document> documents;  // in the server's order
  bool operator==(const StockJournal&) const = default;
};

// One row of the full journal, with the names of what the entry refers to.
struct StockJournalFull {
  std::string id;
  std::string quantity;
  std::optional<std::string> stock_dt_id;
  std::optional<std::string> stock_kt_id;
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
  std::optional<std::string> stock_dt_inn;
  std::optional<std::string> stock_dt_org_name;
  std::optional<std::string> stock_kt_name;
  std::optional<std::string> stock_kt_inn;
  std::optional<std::string> stock_kt_org_name;
  std::string user_name;
  std::string user_email;
  std::optional<UnitData> product_units;
  bool is_cancelled = false;
  std::optional<std::string> operation_id;  // the move, inventory or import it belongs to
  std::vector<Document> documents;
  bool operator==(const StockJournalFull&) const = default;
};

// What a move, an inventory, a CSV import or a batch deletion of journal
// entries did: the lines the server processed and one error text per line
// that failed. Failed lines are no failure of the operation.
using MoveProductResult = BatchResult;

using PaginatedStockProducts = PaginatedWithLimit<StockProductEntry>;
// The product journal is one page of the newest entries: no counters.
struct PaginatedJournal {
  std::vector<StockJournal> items;
  bool operator==(const PaginatedJournal&) const = default;
};
// Total, page and page count; the page size is not kept.
using PaginatedJournalFull = Paginated<StockJournalFull>;

// Product id to quantity (decimal text), in the order the caller added the
// products. Adding a product again replaces its quantity in its first place.
class StockQuantities {
 public:
  using Entry = std::pair<std::string, std::string>;

  StockQuantities() = default;
  StockQuantities(std::initializer_list<Entry> entries) {
    for (const auto& [product_id, quantity] : entries) set(product_id, quantity);
  }

  void set(std::string product_id, std::string quantity) {
    for (auto& entry : entries_) {
      if (entry.first == product_id) {
        entry.second = std::move(quantity);
        return;
      }
    }
    entries_.emplace_back(std::move(product_id), std::move(quantity));
  }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool operator==(const StockQuantities&) const = default;

 private:
  std::vector<Entry> entries_;
};

// The writes of the journal. `user_id` is the acting (signed-in) user;
// `document_ids` name documents uploaded beforehand, which the server links
// to what the write creates. A note or document list is sent only when
// given.

// A receipt of one product into one stock; it never names a giving stock.
struct JournalReceipt {
  std::string product_id;
  std::string quantity;
  std::string stock_dt_id;
  std::string user_id;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> document_ids;
  bool operator==(const JournalReceipt&) const = default;
};

// A transfer of several products from one stock to another in one write.
struct StockTransfer {
  std::string from_stock_id;
  std::string to_stock_id;
  StockQuantities quantities;
  std::string user_id;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> document_ids;
  bool operator==(const StockTransfer&) const = default;
};

// The counted quantities of one stock.
struct StockInventory {
  std::string stock_id;
  StockQuantities quantities;
  std::string user_id;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> document_ids;
  bool operator==(const StockInventory&) const = default;
};

// A CSV file (its header already rewritten to the canonical column names)
// imported into one stock, as receipts or as an inventory.
struct StockCsvImport {
  SharedBytes data;
  std::string stock_id;
  std::string user_id;
  std::optional<std::vector<std::string>> document_ids;
  bool operator==(const StockCsvImport&) const = default;
};

// What the product journal is narrowed to; a filter that is none or empty
// is not sent. A supply plan's journal names the plan only.
struct JournalFilter {
  std::optional<std::string> product_id;
  std::optional<std::string> stock_id;
  std::optional<std::string> supply_plan_id;
  bool operator==(const JournalFilter&) const = default;
};

// The reversal of one entry.
struct JournalStorno {
  std::string entry_id;
  std::string user_id;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> document_ids;
  bool operator==(const JournalStorno&) const = default;
};

}  // namespace app
