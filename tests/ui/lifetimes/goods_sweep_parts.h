// The workspace's goods as the sweep's cases reach them
// (tests/ui/lifetimes/dialog_sweep.h): the replies of the warehouse tree, its
// balances, the supply plans, the stock journal and the product catalogue,
// the ways to their dialogs and what each screen may leave busy.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "app/view/apps/workspace/products/ws_product_list_screen.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/support/main_loop.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace test::goods_sweep {

using namespace std::chrono_literals;
using test::DialogSweep;

inline std::string stocks(const char* name) {
  return std::string("/quenlo.WsStocksService/") + name;
}
inline std::string plans(const char* name) {
  return std::string("/quenlo.WsSupplyPlansService/") + name;
}
inline std::string products(const char* name) {
  return std::string("/quenlo.WsProductsService/") + name;
}

inline quenlo::WsProduct product(const char* id, const char* name) {
  quenlo::WsProduct p;
  p.set_id(id);
  p.set_name(name);
  p.set_is_active(true);
  p.mutable_units()->mutable_base()->set_name("pcs");
  p.mutable_units()->mutable_base()->set_to_base("1");
  return p;
}

// The stocks as the stand-in server keeps them: the tree's reads answer
// what its answered changes made of them (a held change is made when it is
// released; a refused one makes nothing). Each case starts afresh.
class StockState {
 public:
  struct Row {
    std::string id, name, path;
    bool blocked = false;
  };
  static StockState& the() {
    static StockState state;
    return state;
  }
  void reset() {
    std::lock_guard lock(mutex_);
    rows_ = {
        {"s1", "Central", "1"}, {"s2", "North", "2"}, {"s3", "South", "3", true}, {"s11", "Shelf A", "1.1"}};
  }
  // The level below `parent_path` (empty: the top level).
  quenlo::ListStocksArrayResponse level(const std::string& parent_path) {
    std::lock_guard lock(mutex_);
    quenlo::ListStocksArrayResponse out;
    for (const Row& row : rows_) {
      if (parent_of(row.path) != parent_path) continue;
      auto* s = out.add_stocks();
      s->set_id(row.id);
      s->set_name(row.name);
      s->set_path(row.path);
      s->set_inn("7701");
      s->set_is_blocked(row.blocked);
      s->set_has_children(std::any_of(rows_.begin(), rows_.end(),
                                      [&](const Row& r) { return parent_of(r.path) == row.path; }));
    }
    return out;
  }
  std::string path_of(const std::string& id) {
    std::lock_guard lock(mutex_);
    const Row* row = find(id);
    return row ? row->path : std::string("-");
  }
  void create(std::string name, std::string path) {
    std::lock_guard lock(mutex_);
    rows_.push_back({"s9", std::move(name), std::move(path)});
  }
  void rename(const std::string& id, std::string name) {
    std::lock_guard lock(mutex_);
    if (Row* row = find(id)) row->name = std::move(name);
  }
  void block(const std::string& id, bool blocked) {
    std::lock_guard lock(mutex_);
    if (Row* row = find(id)) row->blocked = blocked;
  }
  // `id` and its subtree under `parent`, as its ninth child.
  void move(const std::string& id, const std::string& parent) {
    std::lock_guard lock(mutex_);
    const Row* row = find(id);
    const Row* to = find(parent);
    if (!row || !to) return;
    const std::string from = row->path, onto = to->path + ".9";
    for (Row& r : rows_)
      if (r.path == from || r.path.rfind(from + ".", 0) == 0) r.path = onto + r.path.substr(from.size());
  }
  void remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    const Row* row = find(id);
    if (!row) return;
    const std::string path = row->path;
    std::erase_if(rows_, [&](const Row& r) { return r.path == path || r.path.rfind(path + ".", 0) == 0; });
  }

 private:
  static std::string parent_of(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
  }
  Row* find(const std::string& id) {
    for (Row& row : rows_)
      if (row.id == id) return &row;
    return nullptr;
  }
  std::mutex mutex_;
  std::vector<Row> rows_;
};

// The stock tree's reads and changes, following StockState.
inline void script_stock_tree(DialogSweep& t) {
  StockState::the().reset();
  t.grpc().respond(stocks("ListTopLevelStocks"),
                   [](const test::CapturedCall&) { return test::ok(StockState::the().level("")); });
  t.grpc().respond(stocks("ListNextLevelStocks"), [](const test::CapturedCall& call) {
    StockState& state = StockState::the();
    return test::ok(
        state.level(state.path_of(call.request<quenlo::ListNextLevelStocksRequest>().parent_id())));
  });
  t.grpc().respond(stocks("CreateStock"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::CreateStockRequest>();
    StockState::the().create(request.name(), request.path());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("UpdateStock"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::UpdateStockRequest>();
    StockState::the().rename(request.id(), request.name());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("MoveStock"), [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::MoveStockRequest>();
    StockState::the().move(request.id(), request.new_parent_id());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("DeleteStock"), [](const test::CapturedCall& call) {
    StockState::the().remove(call.request<quenlo::DeleteStockRequest>().id());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("BlockStock"), [](const test::CapturedCall& call) {
    StockState::the().block(call.request<quenlo::BlockStockRequest>().id(), true);
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("UnblockStock"), [](const test::CapturedCall& call) {
    StockState::the().block(call.request<quenlo::UnblockStockRequest>().id(), false);
    return test::ok(quenlo::MessageResponse());
  });
}

// What the stand-in's catalogue, plans and journal hold. Each answered
// change changes it, so a screen that reads them again shows the change;
// each case starts from a fresh one. The responders run on gRPC threads.
struct GoodsShelf {
  std::mutex lock;
  std::vector<quenlo::WsProduct> products;
  std::vector<quenlo::SupplyPlanFullMessage> plans;
  std::vector<quenlo::StockJournalFullMessage> journal;
  int made = 0;
};

// Drops the items of `items` whose id is one of `ids`.
template <typename Item, typename Ids>
inline void drop_ids(std::vector<Item>& items, const Ids& ids) {
  std::erase_if(items,
                [&](const Item& item) { return std::find(ids.begin(), ids.end(), item.id()) != ids.end(); });
}

// Three top-level stocks of one organisation: "Central" with a child,
// "North", and "South", blocked. Every stock holds 12.5 of "Bolt M8"; every
// stock's plan has one position; the journal one receipt; the catalogue two
// products. The shelf they are kept on, for a case's own changes.
inline std::shared_ptr<GoodsShelf> script_goods(DialogSweep& t) {
  // The user's rights in the workspace (an owner's), as entering it reads them: the
  // analog dialogs write only for a manager or above.
  test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
  script_stock_tree(t);
  quenlo::BalanceEntriesResponse balances;
  auto* line = balances.add_entries();
  line->set_product_id("p1");
  line->set_product_name("Bolt M8");
  line->set_balance("12.500");
  t.grpc().reply(stocks("GetStockBalances"), balances);
  auto shelf = std::make_shared<GoodsShelf>();
  for (const char* m : {"CreateJournalEntry"}) t.grpc().reply(stocks(m), quenlo::MessageResponse());
  t.grpc().reply(stocks("MoveProduct"), quenlo::MoveProductResponse());
  for (const char* m : {"InventoryStock", "AddProductCSV", "InventoryCSV"})
    t.grpc().reply(stocks(m), quenlo::InventoryStockResponse());
  quenlo::StockJournalFullMessage entry;
  entry.set_id("j1");
  entry.set_product_id("p1");
  entry.set_product_name("Bolt M8");
  entry.set_quantity("12.5");
  entry.set_stock_dt_id("s2");
  entry.set_stock_dt_name("North");
  entry.set_is_active(true);
  entry.mutable_created_at()->set_seconds(1700000100);
  shelf->journal.push_back(entry);
  t.grpc().respond(stocks("StornoJournalEntry"), [shelf](const test::CapturedCall& call) {
    const std::string id = call.request<quenlo::StornoJournalEntryRequest>().entry_id();
    std::lock_guard held(shelf->lock);
    for (auto& e : shelf->journal)
      if (e.id() == id) e.set_is_cancelled(true);
    return test::ok(quenlo::StockJournalResponse());
  });
  t.grpc().respond(stocks("DeleteJournalEntry"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    drop_ids(shelf->journal, std::vector{call.request<quenlo::DeleteJournalEntryRequest>().id()});
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(stocks("DeleteJournalBatch"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    drop_ids(shelf->journal, call.request<quenlo::UUIDArrayRequest>().ids());
    return test::ok(quenlo::JournalBatchResponse());
  });
  t.grpc().respond(stocks("ListJournalFull"), [shelf](const test::CapturedCall&) {
    quenlo::ListJournalFullResponse journal;
    std::lock_guard held(shelf->lock);
    for (const auto& e : shelf->journal) *journal.add_entries() = e;
    journal.set_total(static_cast<std::int64_t>(shelf->journal.size()));
    journal.set_page(1);
    journal.set_total_pages(1);
    return test::ok(journal);
  });
  t.grpc().respond(stocks("ListJournalIDs"), [shelf](const test::CapturedCall&) {
    quenlo::UUIDArrayResponse ids;
    std::lock_guard held(shelf->lock);
    for (const auto& e : shelf->journal) ids.add_ids(e.id());
    return test::ok(ids);
  });
  t.grpc().reply(stocks("ListJournal"), quenlo::ListJournalResponse());

  // One position per stock: every stock's plan lists the positions made.
  quenlo::SupplyPlanFullMessage position;
  position.set_id("x1");
  position.set_provider_id("s2");
  position.set_provider_name("North");
  position.set_product_id("p1");
  position.set_product_name("Bolt M8");
  position.set_unit_name("pcs");
  position.set_planned_qty("5.000");
  shelf->plans.push_back(position);
  t.grpc().respond(plans("ListPaginated"), [shelf](const test::CapturedCall& call) {
    quenlo::ListSupplyPlansPaginatedResponse out;
    std::lock_guard held(shelf->lock);
    for (const auto& plan : shelf->plans) {
      auto* p = out.add_plans();
      *p = plan;
      p->set_target_id(call.request<quenlo::ListSupplyPlansPaginatedRequest>().target_id());
    }
    out.set_total(static_cast<std::int64_t>(shelf->plans.size()));
    return test::ok(out);
  });
  t.grpc().respond(plans("Create"), [shelf, position](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::CreateSupplyPlanRequest>();
    std::lock_guard held(shelf->lock);
    quenlo::SupplyPlanFullMessage made = position;
    made.set_id("x" + std::to_string(2 + shelf->made++));
    made.set_provider_id(asked.provider_id());
    made.set_planned_qty(asked.planned_qty());
    shelf->plans.push_back(made);
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(plans("Update"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::UpdateSupplyPlanRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& plan : shelf->plans)
      if (plan.id() == asked.id()) plan.set_planned_qty(asked.planned_qty());
    return test::ok(quenlo::MessageResponse());
  });
  // The file's one row (next_csv): Bolt M8, 3 of it.
  t.grpc().respond(plans("CreateCSV"), [shelf, position](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    quenlo::SupplyPlanFullMessage made = position;
    made.set_id("x" + std::to_string(2 + shelf->made++));
    made.set_provider_id(call.request<quenlo::CreateSupplyPlanCSVRequest>().provider_id());
    made.set_planned_qty("3");
    shelf->plans.push_back(made);
    quenlo::SupplyPlanBatchResponse booked;
    booked.set_count(1);
    return test::ok(booked);
  });
  t.grpc().respond(plans("DeleteBatch"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    drop_ids(shelf->plans, call.request<quenlo::UUIDArrayRequest>().ids());
    return test::ok(quenlo::SupplyPlanBatchResponse());
  });
  t.grpc().reply(plans("ListSubstitutions"), quenlo::ListSubstitutionsPaginatedResponse());
  t.grpc().reply(plans("CreateSubstitution"), quenlo::SubstitutionResponse());

  shelf->products = {product("p1", "Bolt M8"), product("p2", "Nut M8")};
  t.grpc().respond(products("List"), [shelf](const test::CapturedCall&) {
    quenlo::ListProductsResponse catalogue;
    std::lock_guard held(shelf->lock);
    for (const auto& p : shelf->products) *catalogue.add_products() = p;
    catalogue.set_total(static_cast<std::int64_t>(shelf->products.size()));
    catalogue.set_page(1);
    catalogue.set_total_pages(1);
    return test::ok(catalogue);
  });
  t.grpc().respond(products("ListIDs"), [shelf](const test::CapturedCall&) {
    quenlo::UUIDArrayResponse ids;
    std::lock_guard held(shelf->lock);
    for (const auto& p : shelf->products) ids.add_ids(p.id());
    return test::ok(ids);
  });
  t.grpc().respond(products("Create"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    shelf->products.push_back(product("p3", call.request<quenlo::CreateProductRequest>().name().c_str()));
    quenlo::CreateProductResponse made;
    made.set_id("p3");
    return test::ok(made);
  });
  t.grpc().respond(products("Update"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::UpdateProductRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& p : shelf->products)
      if (p.id() == asked.id()) p.set_name(asked.name());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(products("Delete"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    drop_ids(shelf->products, std::vector{call.request<quenlo::DeleteProductRequest>().id()});
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(products("DeleteBatch"), [shelf](const test::CapturedCall& call) {
    std::lock_guard held(shelf->lock);
    drop_ids(shelf->products, call.request<quenlo::UUIDArrayRequest>().ids());
    return test::ok(quenlo::ProductBatchResponse());
  });
  t.grpc().respond(products("SetActive"), [shelf](const test::CapturedCall& call) {
    const auto& asked = call.request<quenlo::SetActiveProductRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& p : shelf->products)
      if (p.id() == asked.id()) p.set_is_active(asked.active());
    return test::ok(quenlo::MessageResponse());
  });
  t.grpc().respond(products("SetActiveBatch"), [shelf](const test::CapturedCall& call) {
    const auto asked = call.request<quenlo::SetActiveBatchProductRequest>();
    std::lock_guard held(shelf->lock);
    for (auto& p : shelf->products)
      if (std::find(asked.ids().begin(), asked.ids().end(), p.id()) != asked.ids().end())
        p.set_is_active(asked.active());
    return test::ok(quenlo::ProductBatchResponse());
  });
  t.grpc().reply("/quenlo.WsUnitsService/List", quenlo::ListWsUnitsResponse());
  // "Nut M8" stands in for "Bolt M8".
  quenlo::ListProductAnalogsResponse analogs;
  auto* analog = analogs.add_analogs();
  analog->set_id("a1");
  analog->set_product_id("p1");
  analog->set_analog_product_id("p2");
  analog->set_analog_product_name("Nut M8");
  analog->set_ratio("1");
  t.grpc().reply(products("ListAnalogs"), analogs);
  quenlo::ProductAnalogResponse linked;
  *linked.mutable_analog() = *analog;
  t.grpc().reply(products("CreateAnalog"), linked);

  quenlo::SearchOrgsResponse orgs;
  auto* org = orgs.add_orgs();
  org->set_inn("7704");
  org->set_full_name("OOO Lyutik");
  org->set_source("db");
  t.grpc().reply("/quenlo.OrgsService/Search", orgs);
  return shelf;
}

// --- reaching the dialogs -------------------------------------------------------------

inline app::StockTreePage& tree(Gtk::Widget& screen) {
  if (auto* w = dynamic_cast<app::WsStockListScreen*>(&screen)) return w->page();
  return dynamic_cast<app::WsSupplyPlanListScreen&>(screen).page();
}

// Selects `id` in the screen's tree (none: the root entry); shown once its
// rows below the tree are.
inline bool select(Gtk::Widget& screen, const char* id) {
  app::StockTreePage& page = tree(screen);
  if (!test::run_until([&] { return page.tile("s1") && !page.rebuild_pending(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the tree did not load";
    return false;
  }
  if (std::string(id) == "s11" && !page.tile("s11")) {
    test::click_button(*page.tile("s1")->expander());
    if (!test::run_until([&] { return page.tile("s11") && !page.rebuild_pending(); }, test::kComesWithin)) {
      ADD_FAILURE() << "Central's level did not open";
      return false;
    }
  }
  if (!page.tile(id)) {
    ADD_FAILURE() << "no stock " << id;
    return false;
  }
  page.tile(id)->tap();
  return true;
}

// Clicks the first row below the tree in `column` once it is drawn: on its
// check (0) it ticks the row, elsewhere it opens it.
inline bool click_first_row(app::StockTreePage& page, app::StockRowsPanel& panel, std::size_t column) {
  auto& table = panel.table();
  if (!test::run_until(
          [&] {
            return !page.rebuild_pending() && table.model().grid().row_count() == 1 &&
                   table.grid_view().get_mapped();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "no row below the tree";
    return false;
  }
  test::pump_for(200ms);
  test::click_table_cell(table, 0, column);
  return true;
}

// Ticks the first row below the tree once it is drawn, as a click on its check.
inline bool tick_first_row(app::StockTreePage& page, app::StockRowsPanel& panel) {
  return click_first_row(page, panel, 0);
}

inline bool press_when_enabled(app::StockToolbarButton& b) {
  if (!test::run_until([&] { return b.enabled(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the button stays off: " << b.get_tooltip_text();
    return false;
  }
  test::click_button(b);
  return true;
}

// Selects `id` (none: the root entry) and presses a tree toolbar button.
inline bool select_and_press(Gtk::Widget& screen, const char* id,
                             app::StockToolbarButton& (app::StockTreePage::*button)()) {
  app::StockTreePage& page = tree(screen);
  if (id && !select(screen, id)) return false;
  if (!id) {
    if (!test::run_until([&] { return page.tile("s1") && !page.rebuild_pending(); }, test::kComesWithin))
      return false;
    for (auto* root : test::find_all<app::RootTreeTile>(page.tree_rows())) root->tap();
  }
  return press_when_enabled((page.*button)());
}

inline bool rename_to(DialogSweep& t, const char* name) {
  auto entries = t.dialog_entries();
  if (entries.empty()) return false;
  entries.front()->set_text(name);
  return t.press(DialogSweep::text("save"));
}

// The topmost dialog's content of type T, once shown.
template <typename T>
inline T* on_top(DialogSweep& t) {
  T* found = nullptr;
  if (!test::run_until(
          [&] {
            Gtk::Widget* card = t.dialog_card();
            auto all = card ? test::find_all<T>(*card) : std::vector<T*>{};
            found = all.empty() ? nullptr : all.front();
            return found && found->get_mapped();
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the expected dialog is not on top; " << t.top_shown();
    return nullptr;
  }
  return found;
}

// Whether the topmost dialog holds a T (no waiting).
template <typename T>
inline bool on_top_any(DialogSweep& t) {
  Gtk::Widget* card = t.dialog_card();
  return card && !test::find_all<T>(*card).empty();
}

// A top-level stock: the organisation 7704 found and picked in the search on
// top; the stock dialog then opens for it, named after it, and is saved.
inline bool save_stock_of_org(DialogSweep& t) {
  auto* search = on_top<app::OrgSearchContent>(t);
  if (!search) return false;
  search->query().set_text("7704");
  if (!test::run_until([&] { return search->results().size() == 1 && !search->searching(); },
                       test::kComesWithin))
    return false;
  search->pick(0);
  return test::run_until(
      [&] { return !on_top_any<app::OrgSearchContent>(t) && t.press(DialogSweep::text("save")); },
      test::kComesWithin);
}

// The row of the stock `id` in the picker on top, once shown (null with a
// failure when it is not offered).
inline app::StockTreeTile* picker_tile(DialogSweep& t, const char* id) {
  app::StockTreeTile* tile = nullptr;
  test::run_until(
      [&] {
        Gtk::Widget* card = t.dialog_card();
        tile = nullptr;
        if (card)
          for (auto* r : test::find_all<app::StockTreeTile>(*card))
            if (r->stock_id() == id && r->get_mapped()) tile = r;
        return tile != nullptr;
      },
      test::kComesWithin);
  if (!tile) ADD_FAILURE() << "the picker does not offer " << id;
  return tile;
}

// Taps the stock `id` in the picker on top and takes it.
inline bool pick_stock(DialogSweep& t, const char* id) {
  app::StockTreeTile* tile = picker_tile(t, id);
  if (!tile) return false;
  tile->tap();
  test::pump_for(100ms);
  return t.press(DialogSweep::text("ok"));
}

// Picks the first product of the product search on top.
inline bool pick_product(DialogSweep& t) {
  auto* search = on_top<app::ProductSearchContent>(t);
  if (!search) return false;
  if (!test::run_until(
          [&] { return search->loaded_once() && !search->loading() && search->list().get_row_at_index(0); },
          test::kComesWithin)) {
    ADD_FAILURE() << "the product search did not load";
    return false;
  }
  search->list().get_row_at_index(0)->activate();
  return true;
}

// A quantity for the picked product, then the dialog's save.
inline bool receive(DialogSweep& t) {
  if (!pick_product(t)) return false;
  app::AddProductToStockContent* add = nullptr;
  test::run_until(
      [&] {
        add = on_top<app::AddProductToStockContent>(t);
        return add && add->quantity_field() && add->quantity_field()->get_mapped();
      },
      test::kComesWithin);
  if (!add || !add->quantity_field()) return false;
  add->quantity_field()->entry().set_text("2");
  test::click_button(add->buttons().save());
  return true;
}

// The CSV file the next file pick gives (nine columns, one row).
inline void next_csv(DialogSweep& t) {
  std::string text;
  for (const auto& name : app::CsvHeaderController::nine_columns().english_headers())
    text += (text.empty() ? "" : ";") + name;
  text += "\nBolt M8;;M8;A-1;;;pcs;3;\n";
  auto& files = t.files();
  files.picks.push_back({quenlo::embedding::PickedFile{"goods.csv", "file:///tmp/goods.csv", ""}});
  files.reads["file:///tmp/goods.csv"].push_back(
      quenlo::embedding::ReadResult{{text.begin(), text.end()}, std::nullopt});
}

// The documents step of a CSV import: continue without documents.
inline bool continue_without_documents(DialogSweep& t) {
  auto* documents = on_top<app::DocumentsDialogContent>(t);
  if (!documents || !documents->continue_button()) return false;
  if (!test::run_until([&] { return documents->continue_button()->accepts_press(); }, test::kComesWithin))
    return false;
  test::click_button(*documents->continue_button());
  return true;
}

// --- what a screen left busy -----------------------------------------------------------

// The tree's busy mark and the buttons a user presses next: refresh, create.
inline std::string tree_busy(DialogSweep&, Gtk::Widget& screen) {
  std::string out;
  if (auto* w = dynamic_cast<app::WsStockListScreen*>(&screen)) {
    if (w->controller().busy()) out += "the warehouse tree is busy; ";
  } else if (dynamic_cast<app::WsSupplyPlanListScreen&>(screen).controller().busy()) {
    out += "the supply-plan tree is busy; ";
  }
  app::StockTreePage& page = tree(screen);
  if (!page.refresh_button().get_sensitive()) out += "refresh is off; ";
  if (!page.create_button().enabled()) out += "create is off; ";
  return out;
}

// The balances panel too: on a stock shown again, a receipt and the CSV
// imports are on (no row ticked).
inline std::string balances_busy(DialogSweep& t, Gtk::Widget& screen) {
  std::string out = tree_busy(t, screen);
  auto& w = dynamic_cast<app::WsStockListScreen&>(screen);
  if (w.controller().balances_stock() && w.controller().ticked_products().empty()) {
    auto buttons = w.page().products().operation_buttons();
    for (std::size_t i : {0u, 4u, 5u})
      if (!buttons[i]->enabled()) out += "a balance operation is off; ";
  }
  return out;
}

// The positions panel too: with a stock selected and nothing ticked, adding
// and importing are on.
inline std::string plans_busy(DialogSweep& t, Gtk::Widget& screen) {
  std::string out = tree_busy(t, screen);
  auto& w = dynamic_cast<app::WsSupplyPlanListScreen&>(screen);
  if (w.controller().selected_node() && w.controller().selected_plan_ids().empty() &&
      w.controller().ticked_stocks().empty()) {
    if (!w.page().plans().add_button().enabled()) out += "add a position is off; ";
    if (!w.page().plans().import_button().enabled()) out += "the CSV import is off; ";
  }
  return out;
}

inline std::string journal_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
  std::string out;
  if (page.controller().any_busy()) out += "a journal entry is busy; ";
  if (!page.page().reload_button().get_sensitive()) out += "reload is off; ";
  return out;
}

inline std::string products_busy(DialogSweep&, Gtk::Widget& screen) {
  auto& page = dynamic_cast<app::WsProductListScreen&>(screen).page();
  std::string out;
  if (page.controller().any_busy()) out += "a product is busy; ";
  if (!page.page().reload_button().get_sensitive()) out += "reload is off; ";
  if (!page.fab().main_button().get_sensitive()) out += "the add button is off; ";
  return out;
}

// --- the journal's and the catalogue's rows ---------------------------------------------

inline app::WsJournalListPage& journal(Gtk::Widget& screen) {
  return dynamic_cast<app::WsJournalListScreen&>(screen).page();
}

inline std::optional<app::StockJournalFull> journal_entry(Gtk::Widget& screen) {
  auto& c = journal(screen).controller();
  if (!test::run_until([&] { return !c.loading() && c.find("j1"); }, test::kComesWithin)) {
    ADD_FAILURE() << "the journal did not load";
    return std::nullopt;
  }
  return *c.find("j1");
}

inline app::ProductListPage& catalogue(Gtk::Widget& screen) {
  return dynamic_cast<app::WsProductListScreen&>(screen).page();
}

inline std::optional<app::Product> catalogue_product(Gtk::Widget& screen) {
  auto& c = catalogue(screen).controller();
  if (!test::run_until([&] { return !c.loading() && c.find("p1"); }, test::kComesWithin)) {
    ADD_FAILURE() << "the catalogue did not load";
    return std::nullopt;
  }
  return *c.find("p1");
}

// --- what the screens show of an answered change -----------------------------------------

// The catalogue lists a product named `name` (none: that `id` is gone), in
// its controller and on its grid.
inline std::string catalogue_shows(Gtk::Widget& screen, const char* id, const char* name) {
  auto& page = catalogue(screen);
  const app::Product* row = nullptr;
  for (const app::Product& p : page.controller().rows())
    if (p.id == id) row = &p;
  const std::optional<std::string> cell = test::table_cell(page.table_box().table(), id, "name");
  if (!name) return row || cell ? std::string("the deleted product ") + id + " is still listed" : "";
  if (!row || row->name != name) return std::string(name) + " is not in the catalogue's rows";
  if (cell != name) return std::string(name) + " is not on the catalogue's grid";
  return "";
}

// The catalogue shows the product `id` as active or not (`active`), in its
// controller and on its grid.
inline std::string catalogue_shows_active(Gtk::Widget& screen, const char* id, bool active) {
  auto& page = catalogue(screen);
  const app::Product* row = nullptr;
  for (const app::Product& p : page.controller().rows())
    if (p.id == id) row = &p;
  const char* state = active ? "true" : "false";
  if (!row || row->is_active != active ||
      test::table_cell(page.table_box().table(), id, "is_active") != state)
    return std::string("the product ") + id + " is not shown " + (active ? "active" : "inactive");
  return "";
}

// The stock's positions below the tree: `id` planned at `quantity` (none:
// the position is gone), in the controller and on the grid.
inline std::string plans_show(Gtk::Widget& screen, const char* id, const char* quantity) {
  auto& w = dynamic_cast<app::WsSupplyPlanListScreen&>(screen);
  const app::SupplyPlan* row = nullptr;
  for (const app::SupplyPlan& p : w.controller().plans())
    if (p.id == id) row = &p;
  const std::optional<std::string> cell = test::table_cell(w.page().plans().table(), id, "quantity");
  if (!quantity) return row || cell ? std::string("the deleted position ") + id + " is still listed" : "";
  if (!row || app::editable_plan_quantity(row->planned_qty) != quantity)
    return std::string("position ") + id + " is not planned at " + quantity;
  if (cell != app::format_plan_quantity(row->planned_qty))
    return std::string("the grid does not show ") + id + " at " + quantity;
  return "";
}

// The journal's entry `id` with the status `status` (none: the entry is
// gone), in the controller and on the grid.
inline std::string journal_shows(Gtk::Widget& screen, const char* id, const char* status) {
  auto& page = dynamic_cast<app::WsJournalListScreen&>(screen).page();
  const app::StockJournalFull* row = page.controller().find(id);
  const std::optional<std::string> cell = test::table_cell(page.table_box().table(), id, "status");
  if (!status) return row || cell ? std::string("the deleted entry ") + id + " is still listed" : "";
  if (!row || cell != status) return std::string("entry ") + id + " is not shown as " + status;
  return "";
}

// Fills the linked-item form on top (its text fields in order) and saves it.
inline bool save_linked_form(DialogSweep& t, std::vector<const char*> texts) {
  auto* form = on_top<app::LinkedItemFormScaffold>(t);
  if (!form) return false;
  auto fields = test::find_all<app::QuenloTextField>(*form);
  if (fields.size() < texts.size()) {
    ADD_FAILURE() << "the form has " << fields.size() << " fields";
    return false;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) fields[i]->controller()->set_text(texts[i]);
  test::pump_for(100ms);
  test::click_button(form->save_button());
  return true;
}

inline bool confirm_delete(DialogSweep& t) {
  return t.press(DialogSweep::text("delete"));
}

// In the analogs dialog on top: "Nut M8" picked in the product search and
// linked at the ratio 1.5.
inline bool add_analog(DialogSweep& t) {
  auto* analogs = on_top<app::ProductAnalogsContent>(t);
  if (!analogs || !test::run_until([&] { return !analogs->loading(); }, test::kComesWithin) ||
      !analogs->can_write()) {
    ADD_FAILURE() << "the analogs cannot be written";
    return false;
  }
  analogs->add();
  auto* picker = on_top<app::ProductSearchContent>(t);
  if (!picker || !test::run_until([&] { return picker->products().size() == 2u && !picker->loading(); },
                                  test::kComesWithin)) {
    ADD_FAILURE() << "the product search did not list the catalogue";
    return false;
  }
  picker->pick(1);
  return save_linked_form(t, {"1,5"});
}

}  // namespace test::goods_sweep
