// A products repository whose answers the test scripts; every call is
// recorded, and an operation without a script fails.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/domain/repositories/products_repository.h"
#include "tests/unit/admin/scripted_catalog_repositories.h"

namespace test {

// Stands in for the products repository: calls with a script are written down, then answered by
// functions the test assigns, through the answer coroutine shared with the other scripted
// repositories. Several operations share one script, so the recorded line, not the script, tells
// them apart. Scripts are looked up when a task's body runs, and the closures hold the
// repository's address, so it must outlive its tasks. Operations without a script throw and leave
// no line.
class ScriptedProductsRepository : public app::ProductsRepository {
 public:
  std::function<app::PaginatedProducts(int page, std::optional<std::string> search)> on_list;
  std::function<std::vector<std::string>()> on_list_ids;
  // The script sees only the ids. A test that mixes batch operations tells them apart by the first
  // word of the recorded line.
  std::function<app::BatchResult(std::vector<std::string>)> on_batch;  // activate, deactivate, delete
  std::function<app::BatchResult(std::string csv)> on_csv;
  // Takes no arguments, so it gives the same kind of answer whichever product is meant; the id is
  // found in the recorded line.
  std::function<std::string()> on_single;  // create, update, activate, deactivate, delete
  std::function<std::vector<app::Product>(std::vector<std::string>)> on_get_batch;
  std::function<std::vector<app::ProductAnalog>(std::string)> on_list_analogs;
  std::function<void(std::string)> on_delete_analog;
  std::vector<std::string> calls;
  std::vector<std::string> csv_pieces;
  std::vector<app::ProductTexts> created;

  app::Task<std::vector<std::string>> list_product_ids() override {
    calls.push_back("list_ids");
    return answer<std::vector<std::string>>([this] { return need(on_list_ids)(); });
  }
  app::Task<app::PaginatedProducts> list_products(int limit, int page, std::optional<std::string> search,
                                                  std::optional<bool> only_active) override {
    // Page 1 with a limit of 20, no search and only active products gives "list 1 20 - active". An
    // absent filter and a false one are recorded alike, without the suffix.
    calls.push_back("list " + std::to_string(page) + " " + std::to_string(limit) + " " +
                    search.value_or("-") + (only_active.value_or(false) ? " active" : ""));
    return answer<app::PaginatedProducts>([this, page, search] { return need(on_list)(page, search); });
  }
  app::Task<app::Product> get_product(std::string) override { return fail<app::Product>(); }
  app::Task<std::vector<app::Product>> get_product_batch(std::vector<std::string> ids) override {
    // The ids are listed in the order given, repeats included, so the line for 4 and 7 is
    // "get_batch 4 7".
    std::string line = "get_batch";
    for (const auto& id : ids) line += " " + id;
    calls.push_back(line);
    return answer<std::vector<app::Product>>([this, ids] { return need(on_get_batch)(ids); });
  }
  app::Task<std::string> create_product(app::ProductTexts texts, app::UnitData units,
                                        std::optional<std::string> inn) override {
    calls.push_back("create " + texts.name + " inn=" + inn.value_or("-") + " unit=" + units.base.name + "/" +
                    units.base.to_base + "/" + std::to_string(units.precision));
    // Keeps the full texts, as the line above shows only the name. It happens before the script
    // runs, so a refused creation is kept too.
    created.push_back(texts);
    return single();
  }
  app::Task<app::CreateProductCSVResult> create_product_csv(std::vector<std::uint8_t> data) override {
    // The bytes are copied one to one into a string, so a test can compare them with CSV text.
    std::string text(data.begin(), data.end());
    calls.push_back("csv");
    // One entry per call, in order, so a file sent in several pieces can be checked piece by
    // piece; the calls show only how many there were.
    csv_pieces.push_back(text);
    return answer<app::BatchResult>([this, text] { return need(on_csv)(text); });
  }
  app::Task<std::string> update_product(std::string id, app::ProductTexts) override {
    calls.push_back("update " + id);
    return single();
  }
  app::Task<std::string> update_product_units(std::string id, app::UnitData) override {
    calls.push_back("update_units " + id);
    return single();
  }
  app::Task<std::string> activate_product(std::string id) override {
    calls.push_back("activate " + id);
    return single();
  }
  app::Task<std::string> deactivate_product(std::string id) override {
    calls.push_back("deactivate " + id);
    return single();
  }
  app::Task<app::ActivateProductBatchResult> activate_product_batch(std::vector<std::string> ids) override {
    return batch("activate_batch", std::move(ids));
  }
  app::Task<app::DeactivateProductBatchResult> deactivate_product_batch(
      std::vector<std::string> ids) override {
    return batch("deactivate_batch", std::move(ids));
  }
  app::Task<std::string> delete_product(std::string id) override {
    calls.push_back("delete " + id);
    return single();
  }
  app::Task<app::DeleteProductBatchResult> delete_product_batch(std::vector<std::string> ids) override {
    return batch("delete_batch", std::move(ids));
  }
  app::Task<app::ProductAnalog> create_analog(app::NewProductAnalog) override {
    return fail<app::ProductAnalog>();
  }
  app::Task<std::vector<app::ProductAnalog>> list_analogs(std::string id) override {
    calls.push_back("list_analogs " + id);
    return answer<std::vector<app::ProductAnalog>>([this, id] { return need(on_list_analogs)(id); });
  }
  // This one is itself a coroutine, so its line is recorded when the body runs, not at the plain
  // call as in the other scripted operations. It cannot go through answer, whose co_return hands
  // over a value.
  app::Task<void> delete_analog(std::string id) override {
    calls.push_back("delete_analog " + id);
    need(on_delete_analog)(id);
    co_return;
  }

 private:
  // Gives back the member by reference, or throws when the test assigned nothing; the callers run
  // it inside the task.
  template <typename F>
  static F& need(F& f) {
    if (!f) throw std::logic_error("unscripted call");
    return f;
  }
  app::Task<std::string> single() {
    return answer<std::string>([this] { return need(on_single)(); });
  }
  // Writes the ids into the line, not their number: "delete_batch 4 7". The closure takes its own
  // copy of them, since the parameter ends with this call.
  app::Task<app::BatchResult> batch(std::string what, std::vector<std::string> ids) {
    std::string line = what;
    for (const auto& id : ids) line += " " + id;
    calls.push_back(line);
    return answer<app::BatchResult>([this, ids] { return need(on_batch)(ids); });
  }
  // The unreachable co_return turns this into a coroutine, so the exception goes to the task's
  // promise.
  template <typename T>
  static app::Task<T> fail() {
    throw std::logic_error("unscripted call");
    co_return T{};
  }
};

}  // namespace test
