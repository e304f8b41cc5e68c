// A workspace stocks repository scripted per test: the levels, subtrees and
// balances it answers, the operations that fail, and a gate that holds the
// subtree answers until the fake clock moves. It records every call as
// "operation:argument". Everything not scripted fails as "not scripted".
#pragma once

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
  s.name = name.empty() ? s.id : std::move(name);
  s.has_children = has_children;
  s.inn = std::move(inn);
  return s;
}

class ScriptedStocksRepository : public app::WsStocksRepository {
 public:
  [[noreturn]] static void unused() { throw std::logic_error("not scripted"); }

  std::vector<app::Stock> top;
  std::map<std::string, std::vector<app::Stock>> levels;    // by parent id
  std::map<std::string, std::vector<app::Stock>> subtrees;  // by parent id
  std::map<std::string, std::vector<app::StockProductEntry>> balances;
  std::set<std::string> failing;  // "operation" or "operation:argument"
  FakeClock* gate = nullptr;      // holds subtree answers until it moves
  std::vector<std::string> calls;

  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  app::Task<std::vector<app::Stock>> list_top_level_stocks() override {
    record("top", "");
    co_return top;
  }
  app::Task<std::vector<app::Stock>> list_next_level_stocks(std::string parent_id) override {
    record("level", parent_id);
    co_return levels[parent_id];
  }
  app::Task<std::vector<app::Stock>> list_stock_subtree(std::string parent_id) override {
    if (gate) co_await app::sleep_for(*gate, std::chrono::seconds(1));
    record("subtree", parent_id);
    co_return subtrees[parent_id];
  }
  app::Task<std::vector<app::StockProductEntry>> get_stock_balances(std::string stock_id) override {
    record("balances", stock_id);
    co_return balances[stock_id];
  }
  app::Task<std::string> create_stock(std::string inn, std::string name, std::string path,
                                      bool is_provider) override {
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
  app::Task<std::string> create_journal_entry(app::JournalReceipt) override { unused(); }
  app::Task<app::MoveProductResult> move_product(app::StockTransfer) override { unused(); }
  app::Task<app::MoveProductResult> inventory_stock(app::StockInventory) override { unused(); }
  app::Task<app::MoveProductResult> add_product_csv(app::StockCsvImport) override { unused(); }
  app::Task<app::MoveProductResult> inventory_csv(app::StockCsvImport) override { unused(); }
  app::Task<app::StockJournal> storno_journal_entry(app::JournalStorno) override { unused(); }
  app::Task<std::vector<std::string>> list_journal_ids() override { unused(); }
  app::Task<std::string> delete_journal_entry(std::string) override { unused(); }
  app::Task<app::MoveProductResult> delete_journal_batch(std::vector<std::string>) override { unused(); }
  app::Task<app::PaginatedJournal> list_journal(app::JournalFilter) override { unused(); }
  app::Task<app::PaginatedJournalFull> list_journal_full(int, std::optional<std::string>) override {
    unused();
  }

 private:
  void record(const std::string& operation, const std::string& argument) {
    calls.push_back(operation + ":" + argument);
    if (failing.count(operation) || failing.count(operation + ":" + argument)) {
      throw std::runtime_error(operation + " failed");
    }
  }
};

}  // namespace test
