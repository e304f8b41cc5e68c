// A workspace stocks repository scripted per test: the levels, subtrees and
// balances it answers, the operations that fail, and gates that hold the
// subtree answers, or one stock's balances, until a fake clock moves. It records every call as
// "operation:argument". Everything not scripted fails as "not scripted".
#pragma once

#include <deque>
#include <map>
#include <set>
#include <stdexcept>

#include "app/core/async/sleep.h"
#include "app/domain/repositories/ws_stocks_repository.h"
#include "tests/support/fake_clock.h"

namespace test {

inline app::Stock stock(std::string id, std::string path, std::string name = "", bool has_children = false,
                        std::string inn = "7700") {
  app::Stock s;
  s.id = std::move(id);
  s.path = std::move(path);
  // Reads s.id because id has already been moved from.
  s.name = name.empty() ? s.id : std::move(name);
  s.has_children = has_children;
  s.inn = std::move(inn);
  return s;
}

// Tests fill the public fields, pass the object as the repository and then read calls and the
// stored requests. The clocks are plain pointers that this class does not own, so they must
// outlive every answer still waiting on them.
class ScriptedStocksRepository : public app::WsStocksRepository {
 public:
  // Marked noreturn so that the methods calling it need no return statement. Those methods contain
  // no co_return and are therefore ordinary functions: they throw at the call itself, not through
  // the returned task.
  [[noreturn]] static void unused() { throw std::logic_error("not scripted"); }

  std::vector<app::Stock> top;
  std::map<std::string, std::vector<app::Stock>> levels;    // by parent id
  std::map<std::string, std::vector<app::Stock>> subtrees;  // by parent id
  std::map<std::string, std::vector<app::StockProductEntry>> balances;
  std::set<std::string> failing;       // "operation" or "operation:argument"
  FakeClock* gate = nullptr;           // holds subtree answers until it moves
  FakeClock* balances_gate = nullptr;  // holds the balances of `gated_stock` until it moves
  std::string gated_stock;
  // Holds failed calls too, because record adds the entry before it throws.
  std::vector<std::string> calls;

  // Counts exact matches of the whole entry, argument included. An operation without an argument
  // still has its colon, so top-level reads are counted with "top:".
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  // Seconds of `top_gate` the next top-level reads wait, one each; they
  // answer the stocks as they were when asked.
  std::deque<int> top_delays;
  // Has an effect only while top_delays is not empty; reads beyond the listed delays answer at
  // once.
  FakeClock* top_gate = nullptr;
  app::Task<std::vector<app::Stock>> list_top_level_stocks() override {
    record("top", "");
    // The copy is taken before the wait, so a change to top made meanwhile does not reach this
    // answer. With delays of 2 and 1 seconds, the first read finishes after the second and brings
    // the older list.
    std::vector<app::Stock> answer = top;
    if (top_gate && !top_delays.empty()) {
      const int delay = top_delays.front();
      // Removed before the wait, so a read that starts meanwhile takes the next delay and not the
      // same one.
      top_delays.pop_front();
      co_await app::sleep_for(*top_gate, std::chrono::seconds(delay));
    }
    co_return answer;
  }
  app::Task<std::vector<app::Stock>> list_next_level_stocks(std::string parent_id) override {
    record("level", parent_id);
    // An unknown parent gives an empty list, since operator[] creates the missing entry.
    co_return levels[parent_id];
  }
  app::Task<std::vector<app::Stock>> list_stock_subtree(std::string parent_id) override {
    // The wait comes before record, unlike in the top-level read: a held call is not in calls yet,
    // its scripted failure comes only after the wait, and the map is read as it is by then.
    if (gate) co_await app::sleep_for(*gate, std::chrono::seconds(1));
    record("subtree", parent_id);
    co_return subtrees[parent_id];
  }
  app::Task<std::vector<app::StockProductEntry>> get_stock_balances(std::string stock_id) override {
    // Only the one stock waits while the others answer at once, which lets a test have the answer
    // for an earlier stock arrive after that of a later one.
    if (balances_gate && stock_id == gated_stock)
      co_await app::sleep_for(*balances_gate, std::chrono::seconds(1));
    record("balances", stock_id);
    co_return balances[stock_id];
  }
  app::Task<std::string> create_stock(std::string inn, std::string name, std::string path,
                                      bool is_provider) override {
    // The arguments are joined with "|" into one string, so a failure scripted for a single call
    // must name them all, as in "create:7700|Main|a|plain".
    record("create", inn + "|" + name + "|" + path + "|" + (is_provider ? "provider" : "plain"));
    co_return "ok";
  }
  app::Task<std::string> update_stock(std::string id, std::string name) override {
    record("update", id + "|" + name);
    co_return "ok";
  }
  app::Task<std::string> move_stock(std::string id, std::string new_parent_id) override {
    record("move", id + "|" + new_parent_id);
    co_return "ok";
  }
  app::Task<std::string> delete_stock(std::string id) override {
    record("delete", id);
    co_return "ok";
  }
  app::Task<std::string> block_stock(std::string id) override {
    record("block", id);
    co_return "ok";
  }
  app::Task<std::string> unblock_stock(std::string id) override {
    record("unblock", id);
    co_return "ok";
  }

  app::Task<app::PaginatedStockProducts> list_products_paginated(std::string, int, int,
                                                                 std::optional<std::string>) override {
    unused();
  }
  // The journal writes are kept as sent; batches answer `batch_answer`.
  std::vector<app::JournalReceipt> receipts;
  std::vector<app::StockTransfer> transfers;
  std::vector<app::StockInventory> inventories;
  std::vector<app::StockCsvImport> csv_imports;
  std::vector<app::JournalStorno> stornos;
  // One answer shared by transfers, inventories, both CSV operations and batch deletion; a test
  // that needs another result changes it before the call.
  app::MoveProductResult batch_answer{2, {}};
  // Called as a CSV file arrives.
  std::function<void()> on_csv;
  // The full journal, paged by `journal_page_size`; a search keeps the
  // entries whose product name contains it.
  std::vector<app::StockJournalFull> journal;
  // Must be above zero, because the page count divides by it.
  int journal_page_size = 20;

  app::Task<std::string> create_journal_entry(app::JournalReceipt receipt) override {
    // Comes before the move on the next line, which may empty the receipt. A scripted failure
    // throws here, so receipts holds only the requests that succeeded.
    record("receipt", receipt.stock_dt_id);
    receipts.push_back(std::move(receipt));
    co_return "entry-1";
  }
  app::Task<app::MoveProductResult> move_product(app::StockTransfer transfer) override {
    record("transfer", transfer.from_stock_id + ">" + transfer.to_stock_id);
    transfers.push_back(std::move(transfer));
    co_return batch_answer;
  }
  app::Task<app::MoveProductResult> inventory_stock(app::StockInventory inventory) override {
    record("inventory", inventory.stock_id);
    inventories.push_back(std::move(inventory));
    co_return batch_answer;
  }
  app::Task<app::MoveProductResult> add_product_csv(app::StockCsvImport import) override {
    record("csv_add", import.stock_id);
    // Runs after the call is recorded but before the import is stored, so the callback finds the
    // call in calls and not yet the file in csv_imports.
    if (on_csv) on_csv();
    csv_imports.push_back(std::move(import));
    co_return batch_answer;
  }
  app::Task<app::MoveProductResult> inventory_csv(app::StockCsvImport import) override {
    record("csv_inventory", import.stock_id);
    if (on_csv) on_csv();
    // Shares its list with add_product_csv; only the entries in calls tell the two operations
    // apart.
    csv_imports.push_back(std::move(import));
    co_return batch_answer;
  }
  app::Task<app::StockJournal> storno_journal_entry(app::JournalStorno storno) override {
    record("storno", storno.entry_id);
    stornos.push_back(std::move(storno));
    co_return app::StockJournal{};
  }
  app::Task<std::vector<std::string>> list_journal_ids() override {
    record("journal_ids", "");
    std::vector<std::string> ids;
    for (const auto& e : journal) ids.push_back(e.id);
    co_return ids;
  }
  app::Task<std::string> delete_journal_entry(std::string id) override {
    // Uses the same gate as the subtree reads, so setting it holds both. The entry is not removed
    // from journal: a test that expects it gone from the next page must remove it itself.
    if (gate) co_await app::sleep_for(*gate, std::chrono::seconds(1));
    record("journal_delete", id);
    co_return "ok";
  }
  app::Task<app::MoveProductResult> delete_journal_batch(std::vector<std::string> ids) override {
    std::string joined;
    // The whole batch is recorded as one call, with the ids joined by commas in the order given:
    // "journal_delete_batch:a,b".
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    record("journal_delete_batch", joined);
    co_return batch_answer;
  }
  app::Task<app::PaginatedJournal> list_journal(app::JournalFilter) override { unused(); }
  app::Task<app::PaginatedJournalFull> list_journal_full(int page,
                                                         std::optional<std::string> search) override {
    record("journal", std::to_string(page) + (search ? "|" + *search : ""));
    std::vector<app::StockJournalFull> matching;
    for (const auto& e : journal) {
      // The search is case-sensitive, and an empty search text matches every entry. The totals
      // below count only the matching entries.
      if (!search || e.product_name.find(*search) != std::string::npos) matching.push_back(e);
    }
    app::PaginatedJournalFull answer;
    answer.page = page;
    answer.total = static_cast<std::int64_t>(matching.size());
    // Rounds up: 41 entries at 20 per page give (41 + 19) / 20 = 3 pages, and no entries give 0.
    answer.total_pages = (answer.total + journal_page_size - 1) / journal_page_size;
    // Pages are numbered from 1, so page 2 starts at index 20 with the default size. A page past
    // the last one returns no items but keeps the totals.
    const std::size_t from = static_cast<std::size_t>((page - 1) * journal_page_size);
    for (std::size_t i = from; i < matching.size() && i < from + journal_page_size; ++i)
      answer.items.push_back(matching[i]);
    co_return answer;
  }

 private:
  void record(const std::string& operation, const std::string& argument) {
    calls.push_back(operation + ":" + argument);
    // A name in failing stops every call of that operation, while "operation:argument" stops only
    // the call with that exact argument. As record throws, nothing after it in the calling method
    // runs.
    if (failing.count(operation) || failing.count(operation + ":" + argument)) {
      throw std::runtime_error(operation + " failed");
    }
  }
};

}  // namespace test
