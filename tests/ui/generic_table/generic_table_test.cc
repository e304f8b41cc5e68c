// GenericTable on a display: widths across a restart, paging on scroll,
// checks and clicks driven by real pointer events.
#include "app/helpers/widgets/generic_table/generic_table.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/services/storage/secret_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using Rows = std::shared_ptr<const std::vector<TableRow>>;

Rows make_rows(int count, const std::string& prefix = "row") {
  auto fields = TableFields::make({"check", "name", "qty", "action"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  for (int i = 0; i < count; ++i) {
    const std::string id = prefix + "-" + std::to_string(i);
    // Names in Cyrillic, as most of the service's data is.
    TableRow row(fields, {"", "Склад " + id, std::to_string(i), id});
    row.key = id;
    rows->push_back(std::move(row));
  }
  return rows;
}

std::vector<TableColumn> make_columns() {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  TableColumn name;
  name.field = "name";
  name.title = "Name";
  name.width = 200;
  name.min_width = 120;
  columns.push_back(name);
  TableColumn qty;
  qty.field = "qty";
  qty.title = "Qty";
  qty.width = 100;
  qty.min_width = 80;
  columns.push_back(qty);
  TableColumn action;
  action.field = "action";
  action.title = "Action";
  action.width = 120;
  action.renderer = ButtonsCell{[](const TableCellContext& context) -> std::optional<TableButtons> {
    return TableButtons{
        {TableIconButton{"edit", "document-edit-symbolic", "Edit " + std::string(context.row.text("action"))},
         TableIconButton{"delete", "user-trash-symbolic", "Delete"}}};
  }};
  columns.push_back(action);
  return columns;
}

// Sends a press and a release of the primary button at a point of a tree
// view's row area, through the main event path.
void click(Gtk::TreeView& view, double x, double y) {
  GdkWindow* bin = view.get_bin_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(bin));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

Task<void> refresh_for(Clock& clock, int* runs) {
  ++*runs;
  co_await sleep_for(clock, 1s);
}

class GenericTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.set_default_size(900, 500);
    window.show();
  }

  void show(GenericTable& table) {
    if (window.get_child()) window.remove();
    window.add(table);
    table.show();
    settle();
  }

  // Lets the table lay out and run its deferred steps.
  void settle() { test::pump_for(150ms); }

  // The centre of a cell in its tree view's row area.
  std::pair<double, double> cell_centre(GenericTable& table, std::size_t row, std::size_t column) {
    auto& grid = table.grid_view();
    Gdk::Rectangle area;
    grid.view_of(column)->get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), *grid.tree_column(column),
                                        area);
    return {area.get_x() + area.get_width() / 2.0, area.get_y() + area.get_height() / 2.0};
  }

  void click_cell(GenericTable& table, std::size_t row, std::size_t column) {
    auto [x, y] = cell_centre(table, row, column);
    click(*table.grid_view().view_of(column), x, y);
    settle();
  }

  GenericTableParams params(Rows rows) {
    GenericTableParams p;
    p.table_id = "things_v1";
    p.columns = make_columns();
    p.rows = std::move(rows);
    p.filter_hint = "Filter";
    p.empty_text = "Nothing here";
    return p;
  }

  Gtk::Window window;
};

TEST_F(GenericTableTest, RefreshRunsOnceAndKeepsItsButtonDisabledUntilItEnds) {
  test::FakeClock clock;
  GenericTable table(nullptr, clock);
  int runs = 0;
  auto p = params(make_rows(3));
  p.show_refresh_button = true;
  p.on_refresh = [&] { return refresh_for(clock, &runs); };
  table.update(std::move(p));
  show(table);
  ASSERT_TRUE(table.refresh_button().get_visible());
  ASSERT_TRUE(table.refresh_button().get_sensitive());
  table.refresh_button().clicked();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(table.refresh_button().get_sensitive());
  table.refresh_button().clicked();  // a press while it runs starts nothing
  EXPECT_EQ(runs, 1);
  clock.advance(1s);
  EXPECT_TRUE(test::run_until([&] { return table.refresh_button().get_sensitive(); }));
}

TEST_F(GenericTableTest, ColumnWidthsSurviveARestart) {
  test::TempDir dir;
  InMemorySecretStore secrets;
  const auto file = dir / "preferences.json";
  {
    LocalStorage storage(secrets, file);
    test::run_task(storage.init());
    GenericTable table(storage);
    table.update(params(make_rows(3)));
    show(table);
    // A drag on the header border ends in the same call.
    table.grid_view().tree_column(1)->set_fixed_width(264);
    settle();
    ASSERT_TRUE(test::run_until([&] {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      return text.str().find("table_column_widths_things_v1") != std::string::npos &&
             text.str().find("264") != std::string::npos;
    }));
    window.remove();
  }
  LocalStorage storage(secrets, file);
  test::run_task(storage.init());
  EXPECT_EQ(storage.get_column_widths("things_v1"),
            (std::map<std::string, double>{{"action", 120}, {"check", 80}, {"name", 264}, {"qty", 100}}));
  GenericTable table(storage);
  table.update(params(make_rows(3)));
  show(table);
  EXPECT_EQ(table.grid_view().tree_column(1)->get_fixed_width(), 264);
  EXPECT_EQ(table.grid_view().tree_column(1)->get_width(), 264);
  EXPECT_EQ(table.grid_view().tree_column(2)->get_fixed_width(), 100);
  window.remove();
}

// A column opens at its own width, its header cut if wider; the user may
// narrow it down to its own minimum, and the narrowed width comes back as
// stored. A stored width below the minimum is not taken.
TEST_F(GenericTableTest, AColumnNarrowsToItsMinimumAndItsStoredWidthIsTakenAsStored) {
  test::TempDir dir;
  InMemorySecretStore secrets;
  LocalStorage storage(secrets, dir / "preferences.json");
  test::run_task(storage.init());
  auto p = params(make_rows(3));
  p.columns[2].title = "Quantity on the way to the stock";  // width 100, minimum 80
  const auto header_width = [](Gtk::TreeViewColumn& column) {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(gtk_tree_view_column_get_button(column.gobj()), &minimum, &natural);
    return natural;
  };
  struct Case {
    const char* name;
    std::map<std::string, double> stored;
    int narrowed_to;  // 0: left as it opened
    int shown;
    bool stores;  // the width shown is stored
  };
  // Column auto-sizing is off: without a stored width a column keeps its own
  // width (100), however wide its header.
  const Case cases[] = {
      {"opening without a stored width", {}, 0, 100, false},
      {"narrowed by the user to its minimum", {}, 80, 80, true},
      {"a stored width at the minimum", {{"qty", 80}}, 0, 80, true},
      {"a stored width above the minimum", {{"qty", 93}}, 0, 93, true},
      {"a stored width below the minimum", {{"qty", 50}}, 0, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::run_task(storage.set_column_widths("things_v1", c.stored));
    GenericTable table(storage);
    table.update(p);
    show(table);
    Gtk::TreeViewColumn& qty = *table.grid_view().tree_column(2);
    ASSERT_GT(header_width(qty), 100) << "the header fits the column's own width: nothing is tried";
    if (c.narrowed_to > 0) {
      qty.set_fixed_width(c.narrowed_to);  // a drag on the header border ends in the same call
      settle();
    }
    EXPECT_EQ(qty.get_width(), c.shown);
    EXPECT_EQ(table.model().columns()[2].width, c.shown);
    if (c.stores) {
      EXPECT_TRUE(
          test::run_until([&] { return storage.get_column_widths("things_v1")["qty"] == c.shown; }, 2s))
          << "stored " << storage.get_column_widths("things_v1")["qty"];
    }
    window.remove();
  }
}

TEST_F(GenericTableTest, ScrollingNearTheEndAsksOnceForMore) {
  GenericTable table;
  int asked = 0;
  GenericTableParams base = params(make_rows(200));
  base.has_more = true;
  // Like a list screen: asking for a page marks it loading and rebuilds.
  std::function<void(bool)> build = [&](bool loading_more) {
    GenericTableParams p = base;
    p.is_loading_more = loading_more;
    p.on_load_more = [&] {
      ++asked;
      build(true);
    };
    table.update(std::move(p));
  };
  build(false);
  show(table);
  EXPECT_EQ(asked, 0);

  auto adj = table.grid_view().scroller().get_vadjustment();
  // Every row is the row height and a grid line high.
  EXPECT_EQ(adj->get_upper(), 200 * 49);
  ASSERT_GT(adj->get_upper() - adj->get_page_size(), 1000);
  adj->set_value(500);
  settle();
  EXPECT_EQ(asked, 0);
  for (double from_end : {300.0, 200.0, 100.0, 0.0}) {
    adj->set_value(adj->get_upper() - adj->get_page_size() - from_end);
    settle();
  }
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(table.loading_more_card().get_visible());
  window.remove();
}

// A reload replaces the rows under the user's scroll: the view keeps its
// place, also at the end of the list, and does not fall back to the top
// while the new rows are being measured.
TEST_F(GenericTableTest, AReloadKeepsTheScrollWhereTheUserLeftIt) {
  GenericTable table;
  table.update(params(make_rows(60)));
  show(table);
  auto adj = table.grid_view().scroller().get_vadjustment();
  ASSERT_GT(adj->get_upper() - adj->get_page_size(), 1000);
  for (const double place : {1.0, 0.5}) {
    const double wanted = std::floor((adj->get_upper() - adj->get_page_size()) * place);
    adj->set_value(wanted);
    settle();
    table.update(params(make_rows(60, "reloaded-" + std::to_string(place))));
    settle();
    EXPECT_EQ(adj->get_value(), wanted) << "scrolled to " << place << " of the list";
    // The rows drawn are the rows at that place.
    Gtk::TreeModel::Path first, last;
    ASSERT_TRUE(table.grid_view().view_of(1)->get_visible_range(first, last));
    Gdk::Rectangle row;
    table.grid_view().view_of(1)->get_background_area(Gtk::TreeModel::Path("0"),
                                                      *table.grid_view().tree_column(1), row);
    ASSERT_GT(row.get_height(), 0);
    EXPECT_EQ(first[0], static_cast<int>(wanted) / row.get_height())
        << "scrolled to " << place << " of the list";
    EXPECT_EQ(table.model().grid().row(59).text("action"), "reloaded-" + std::to_string(place) + "-59");
  }
  window.remove();
}

TEST_F(GenericTableTest, CheckAllThenUncheckAllLeavesNothingRemembered) {
  GenericTable table;
  std::vector<bool> events;
  GenericTableParams p = params(make_rows(5));
  p.checked_rows_first = true;
  p.on_row_checked = [&](const TableRowCheckEvent& event) {
    EXPECT_EQ(event.kind, TableRowCheckEvent::Kind::all);
    events.push_back(event.checked);
  };
  table.update(std::move(p));
  show(table);
  table.grid_view().tree_column(0)->clicked();
  settle();
  EXPECT_EQ(table.model().checked_rows().size(), 5u);
  EXPECT_TRUE(table.model().all_rows_checked());
  table.grid_view().tree_column(0)->clicked();
  settle();
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  EXPECT_TRUE(table.model().checked_rows().empty());
  EXPECT_EQ(table.model().grid().checked_count(), 0u);
  window.remove();
}

TEST_F(GenericTableTest, ACheckedRowStaysOnTopWhenTheFilterExcludesIt) {
  GenericTable table;
  const Rows all = make_rows(6);
  std::function<void(const std::string&)> on_filter;
  auto build = [&](Rows rows) {
    GenericTableParams p = params(std::move(rows));
    p.checked_rows_first = true;
    p.on_filter_changed = on_filter;
    table.update(std::move(p));
  };
  on_filter = [&](const std::string& text) {
    auto shown = std::make_shared<std::vector<TableRow>>();
    for (const auto& row : *all) {
      if (row.text("name").find(text) != std::string_view::npos) shown->push_back(row);
    }
    build(shown);
  };
  build(all);
  show(table);
  click_cell(table, 3, 0);  // the check box of row-3
  ASSERT_EQ(*table.model().grid().row(0).key, "row-3");
  ASSERT_TRUE(table.model().grid().row_checked(0));

  table.filter_entry().set_text("row-5");
  settle();
  const auto& grid = table.model().grid();
  ASSERT_EQ(grid.row_count(), 2u);
  EXPECT_EQ(*grid.row(0).key, "row-3");
  EXPECT_TRUE(grid.row_checked(0));
  EXPECT_EQ(*grid.row(1).key, "row-5");
  EXPECT_EQ(table.grid_view().main_view().get_model()->children().size(), 2u);
  window.remove();
}

TEST_F(GenericTableTest, ClickingTheSameCellTwiceReportsTwice) {
  GenericTable table;
  std::vector<std::string> clicks;
  std::vector<std::string> actions;
  GenericTableParams p = params(make_rows(4));
  p.on_active_cell_changed = [&](const TableActiveCellEvent& event) {
    clicks.push_back(std::to_string(event.row_index) + ":" + event.field);
  };
  p.columns[3].on_action = [&](const TableCellContext& context, std::string_view action) {
    actions.push_back(std::string(action) + ":" + std::string(context.row.text("action")));
  };
  table.update(std::move(p));
  show(table);
  click_cell(table, 2, 1);
  click_cell(table, 2, 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"2:name", "2:name"}));
  EXPECT_FALSE(table.model().grid().current_cell().has_value());

  // The first icon button of the action cell: pressed, with its tooltip.
  auto& grid = table.grid_view();
  Gdk::Rectangle area;
  grid.main_view().get_cell_area(Gtk::TreeModel::Path("1"), *grid.tree_column(3), area);
  const double x = area.get_x() + 12 + ButtonsCellRenderer::kButtonSize / 2.0;
  const double y = area.get_y() + area.get_height() / 2.0;
  EXPECT_EQ(grid.tooltip_at(grid.main_view(), x, y), "Edit row-1");
  EXPECT_TRUE(grid.hand_cursor_at(grid.main_view(), x, y));
  click(grid.main_view(), x, y);
  settle();
  EXPECT_EQ(actions, (std::vector<std::string>{"edit:row-1"}));
  window.remove();
}

TEST_F(GenericTableTest, FrozenColumnsStayWhileTheRestScrollsSideways) {
  window.resize(420, 500);
  GenericTable table;
  std::vector<std::string> clicks;
  GenericTableParams p = params(make_rows(100));
  p.columns[0].frozen = true;
  p.columns[1].frozen = true;
  p.on_active_cell_changed = [&](const TableActiveCellEvent& event) {
    clicks.push_back(std::to_string(event.row_index) + ":" + event.field);
  };
  table.update(std::move(p));
  show(table);
  auto& grid = table.grid_view();
  ASSERT_EQ(grid.view_of(1), &grid.frozen_view());
  ASSERT_EQ(grid.view_of(2), &grid.main_view());
  EXPECT_EQ(grid.frozen_view().get_model()->children().size(), 100u);

  auto hadj = grid.scroller().get_hadjustment();
  ASSERT_GT(hadj->get_upper(), hadj->get_page_size());  // the window is narrower than the columns
  hadj->set_value(hadj->get_upper() - hadj->get_page_size());
  // The tree views measure their rows lazily: wait until the whole height is known, or a scroll
  // to the middle would be clamped to the few rows measured so far.
  auto vadj = grid.scroller().get_vadjustment();
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn* column = nullptr;
  int cx = 0, cy = 0;
  ASSERT_TRUE(test::run_until([&] {
    Gdk::Rectangle first;
    grid.main_view().get_background_area(Gtk::TreeModel::Path("0"), *grid.tree_column(2), first);
    return first.get_height() > 0 && vadj->get_upper() >= 100.0 * first.get_height();
  }));
  Gdk::Rectangle first;
  grid.main_view().get_background_area(Gtk::TreeModel::Path("0"), *grid.tree_column(2), first);
  vadj->set_value(20.0 * first.get_height() + 2);  // both views move down together, 20 rows
  // The frozen view follows the shared adjustment once it has laid out again.
  EXPECT_TRUE(test::run_until([&] {
    return grid.main_view().get_path_at_pos(10, 10, path, column, cx, cy) && path[0] == 20 &&
           grid.frozen_view().get_path_at_pos(120, 10, path, column, cx, cy) && path[0] == 20;
  }));
  ASSERT_TRUE(grid.frozen_view().get_path_at_pos(120, 10, path, column, cx, cy));
  EXPECT_EQ(path[0], 20);
  click(grid.frozen_view(), 120, 10);
  settle();
  EXPECT_EQ(clicks, (std::vector<std::string>{"20:name"}));
  window.remove();
}

// A server answering pages of 40 rows after 20 ms; five pages in all.
struct PagedSource {
  std::vector<std::string> requests;

  static Task<TableFetchPage> fetch(PagedSource* self, TableFetchRequest request) {
    const int from = request.last_row ? std::stoi(std::string(request.last_row->text("qty"))) + 1 : 0;
    self->requests.push_back(std::to_string(from));
    co_await sleep_for(std::chrono::milliseconds(20));
    TableFetchPage page;
    auto rows = make_rows(from + 40);
    page.rows.assign(rows->begin() + from, rows->end());
    page.is_last = from + 40 >= 200;
    co_return page;
  }
};

TEST_F(GenericTableTest, AServerFedGridFetchesAsItIsScrolled) {
  GenericTable table;
  PagedSource source;
  GenericTableParams p = params(nullptr);
  p.infinite_scroll =
      InfiniteScrollSource{[&source](TableFetchRequest r) { return PagedSource::fetch(&source, r); }};
  table.update(std::move(p));
  show(table);
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 40; }));
  settle();
  EXPECT_EQ(source.requests, (std::vector<std::string>{"0"}));  // the body is filled: no more yet

  auto adj = table.grid_view().scroller().get_vadjustment();
  adj->set_value(adj->get_upper() - adj->get_page_size());
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 80; }));
  EXPECT_EQ(source.requests, (std::vector<std::string>{"0", "40"}));
  EXPECT_EQ(table.grid_view().main_view().get_model()->children().size(), 80u);

  // The filter event starts over from the first page.
  table.model().grid().post_filter_event();
  ASSERT_TRUE(test::run_until([&] { return source.requests.size() == 3; }));
  EXPECT_EQ(source.requests.back(), "0");
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 40; }));
  window.remove();
}

// Whether a label showing `text` is on screen inside `widget`.
bool shows_text(Gtk::Widget& widget, const std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
    return label->get_mapped() && label->get_text() == text;
  bool found = false;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    container->forall([&](Gtk::Widget& child) { found = found || shows_text(child, text); });
  }
  return found;
}

// A source whose first answers fail, as the server-paged frame reports them.
struct FailingSource {
  int failures_left = 1;
  int fetches = 0;

  static Task<TableFetchPage> fetch(FailingSource* self, TableFetchRequest) {
    ++self->fetches;
    co_await sleep_for(std::chrono::milliseconds(5));
    TableFetchPage page;
    if (self->failures_left > 0) {
      --self->failures_left;
      page.failed = true;
      co_return page;
    }
    auto rows = make_rows(3);
    page.rows.assign(rows->begin(), rows->end());
    co_return page;
  }
};

Task<void> no_work() {
  co_return;
}

// After a failed load the table says so and offers a retry, also once the
// notice of the failure is long gone; it never reads as an empty list.
TEST_F(GenericTableTest, AFailedLoadShowsTheFailureAndARetryNeverTheEmptyText) {
  GenericTable fed;
  FailingSource source;
  GenericTableParams p = params(nullptr);
  p.infinite_scroll =
      InfiniteScrollSource{[&source](TableFetchRequest r) { return FailingSource::fetch(&source, r); }};
  fed.update(std::move(p));
  show(fed);
  ASSERT_TRUE(test::run_until([&] { return fed.model().shows_failed(); }));
  settle();
  EXPECT_FALSE(shows_text(fed, "Nothing here"));
  EXPECT_TRUE(shows_text(fed, tr("table_load_failed")));
  ASSERT_TRUE(fed.retry_button().get_mapped());
  fed.retry_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return fed.model().grid().row_count() == 3; }));
  EXPECT_EQ(source.fetches, 2);
  EXPECT_FALSE(fed.model().shows_failed());
  EXPECT_FALSE(fed.retry_button().get_visible());

  // Rows the caller hands over: its failed flag, and the refresh as the retry.
  GenericTable given;
  int refreshes = 0;
  auto failed = params(make_rows(0));
  failed.load_failed = true;
  failed.on_refresh = [&] {
    ++refreshes;
    return no_work();
  };
  given.update(std::move(failed));
  show(given);
  EXPECT_EQ(given.body().get_visible_child_name(), "empty");
  EXPECT_FALSE(shows_text(given, "Nothing here"));
  EXPECT_TRUE(shows_text(given, tr("table_load_failed")));
  ASSERT_TRUE(given.retry_button().get_mapped());
  given.retry_button().clicked();
  EXPECT_EQ(refreshes, 1);
  given.update(params(make_rows(0)));
  settle();
  EXPECT_TRUE(shows_text(given, "Nothing here")) << "an answered empty list still says so";
  EXPECT_FALSE(given.retry_button().get_visible());
  window.remove();
}

// The caller's header lies above the filter, 8 px apart, as it was given,
// whatever the table's width.
TEST_F(GenericTableTest, TheHeaderStandsAboveTheFilterAtEveryWidth) {
  GenericTable table;
  Gtk::Box header(Gtk::ORIENTATION_VERTICAL, 6);
  Gtk::Label first("Actions"), second("Balances of Central; product operations act on this stock");
  header.pack_start(first, Gtk::PACK_SHRINK);
  header.pack_start(second, Gtk::PACK_SHRINK);
  header.show_all();
  auto p = params(make_rows(3));
  p.header = &header;
  table.update(std::move(p));
  show(table);
  // Where a widget lies in the table: its top and bottom.
  const auto at = [&table](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(table, 0, 0, x, y);
    return std::pair{y, y + w.get_allocated_height()};
  };
  for (const int width : {900, 700, 1200}) {
    SCOPED_TRACE(width);
    window.resize(width, 500);
    ASSERT_TRUE(test::run_until([&] { return window.get_allocated_width() == width && first.get_mapped(); }));
    settle();
    EXPECT_GE(at(table.filter_entry()).first, at(header).second + 8) << "the header is not above the filter";
    EXPECT_GE(at(second).first, at(first).second) << "the parts are not stacked as given";
  }
  window.remove();
}

// Squeezed by what stands above it, the grid keeps its header and a row: a
// scroller allocated below its tree's header gave the scroll bar a negative
// height (a toolkit critical, which fails the test).
TEST_F(GenericTableTest, ASqueezedGridKeepsItsHeaderAndARow) {
  GenericTable table;
  table.update(params(make_rows(40)));
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label above("Above");
  above.set_size_request(-1, 480);
  column.pack_start(above, Gtk::PACK_SHRINK);
  column.pack_start(table, Gtk::PACK_EXPAND_WIDGET);
  column.show_all();
  window.add(column);
  auto& grid = table.grid_view();
  const auto header_height = [&] {
    int height = 0;
    for (auto* tree_column : grid.main_view().get_columns()) {
      if (GtkWidget* button = gtk_tree_view_column_get_button(tree_column->gobj()))
        height = std::max(height, gtk_widget_get_allocated_height(button));
    }
    return height;
  };
  // Mapped is not yet laid out: under load the first allocation (1 px for
  // everything) can still stand when the map arrives.
  ASSERT_TRUE(test::run_until([&] {
    return grid.main_view().get_mapped() && column.get_allocated_height() >= 480 && header_height() > 1;
  }));
  settle();
  const int header = header_height();
  ASSERT_GT(header, 0);
  EXPECT_GE(grid.scroller().get_allocated_height(), header + grid.row_height())
      << "the header is " << header << " high, a row " << grid.row_height();
  window.remove();
}

}  // namespace
}  // namespace app
