// The journal of one product in a window-like dialog: its movements on one
// stock (with the quantities that inventories counted, reconstructed from
// the stock's current balance), in all stocks, or the entries of one supply
// plan with whether each concerns the plan's product or a substitute. It
// only reads; an entry's documents open from its documents cell.
#pragma once

#include <gtkmm/box.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/ws_stock.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

// An entry's time in the dialog: "yyyy-MM-dd HH:mm:ss" in local time, "-"
// for none.
std::string product_journal_time(const std::optional<DateTime>& time);

struct ProductJournalArgs {
  std::optional<std::string> product_article;
  std::string product_id;
  std::optional<std::string> product_model;
  std::optional<std::string> product_name;
  std::optional<std::string> stock_balance;
  std::optional<std::string> stock_id;
  std::optional<std::string> supply_plan_id;
};

// What the dialog reaches outside itself.
struct ProductJournalEnvironment {
  std::function<Task<PaginatedJournal>(JournalFilter)> list_journal;
  std::function<void(std::exception_ptr)> show_error;  // fallback "root.journal_list.failed"
  // The documents of one entry; completes when that dialog closes. `stored`
  // is called each time a change made there is answered, even once it closed.
  std::function<Task<void>(Gtk::Widget& context, StockJournal entry, std::function<void()> stored)>
      open_documents;
};

// The application's services, found in the locator.
ProductJournalEnvironment product_journal_environment();

// "ws_product_journal_title", with " — " and the product's label when it has one.
std::string product_journal_title(const ProductJournalArgs& args);

Task<void> show_product_journal_dialog(Gtk::Widget& context, ProductJournalArgs args,
                                       ProductJournalEnvironment env = product_journal_environment());

// The dialog's content (exposed for tests).
class ProductJournalView : public Gtk::Box {
 public:
  ProductJournalView(ProductJournalArgs args, ProductJournalEnvironment env);
  ~ProductJournalView() override;

  bool loading() const noexcept { return loading_; }
  const std::vector<StockJournal>& entries() const noexcept { return entries_; }
  GenericTable& table() noexcept { return table_; }
  bool supply_plan() const { return args_.supply_plan_id && !args_.supply_plan_id->empty(); }
  // The rows as shown, by field.
  std::vector<TableRow> rows() const;

 private:
  static Task<void> load(ProductJournalView* self);
  static Task<void> documents(ProductJournalView* self, StockJournal entry);
  void rebuild();
  std::vector<TableColumn> columns();
  void on_cell_action(const TableCellContext& context, std::string_view action);

  ProductJournalArgs args_;
  ProductJournalEnvironment env_;
  std::vector<StockJournal> entries_;
  bool loading_ = true;
  GenericTable table_;
  // Only the newest read's answer is shown.
  std::uint64_t reads_ = 0;
  // For a documents dialog's answers, which may come once this dialog is gone.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
  UiScope scope_;  // last: dies first
};

}  // namespace app
