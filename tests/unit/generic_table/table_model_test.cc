// The generic table's decisions without a display: checked rows, display
// order, row replacement, stored widths, clicks and paging.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/helpers/widgets/generic_table/generic_table_model.h"
#include "tests/support/fake_clock.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Stands in for the display's frame clock: work the model puts off runs when a test calls frame()
// or settle(), never by itself.
class ManualFrames : public TableFrameScheduler {
 public:
  void after_frame(std::function<void()> step) override { queue_.push_back(std::move(step)); }
  // One frame: the steps queued so far; steps they queue wait for the next.
  void frame() {
    // Taking the queue first keeps the vector being walked from changing when a step queues
    // another one.
    auto steps = std::move(queue_);
    queue_.clear();
    for (auto& step : steps) step();
  }
  // Runs several frames because a step may queue a further one. The fixed number ends the loop
  // even if steps keep queueing themselves; a chain longer than 8 frames would be left unfinished.
  void settle() {
    for (int i = 0; i < 8; ++i) frame();
  }

 private:
  std::vector<std::function<void()>> queue_;
};

class FakeScroll : public VerticalScroll {
 public:
  std::optional<ScrollPosition> at;
  std::optional<ScrollPosition> position() const override { return at; }
  // Each jump is recorded even when there is no position yet, and no signal is emitted, so jumps
  // shows what the model asked for apart from what the test moved.
  void jump_to(double offset) override {
    jumps.push_back(offset);
    if (at) at->offset = offset;
  }
  void move(double offset, double viewport, double max_extent) {
    at = ScrollPosition{offset, viewport, max_extent};
    signal_changed().emit();
  }
  std::vector<double> jumps;
};

// Keeps widths by table id and then by field name, in a public map that tests fill beforehand and
// inspect afterwards.
class MemoryWidths : public ColumnWidthStore {
 public:
  std::map<std::string, double> get_column_widths(const std::string& table_id) const override {
    auto found = entries.find(table_id);
    // An unknown table id gives an empty map, which the model has to treat as nothing stored.
    return found == entries.end() ? std::map<std::string, double>{} : found->second;
  }
  void set_column_widths(const std::string& table_id, std::map<std::string, double> widths) override {
    // Replaces the whole entry of the table rather than merging, so a field missing from the new
    // map is forgotten.
    entries[table_id] = std::move(widths);
    ++writes;
  }
  std::map<std::string, std::map<std::string, double>> entries;
  int writes = 0;
};

using Rows = std::shared_ptr<const std::vector<TableRow>>;

// Rows keyed by their id, "+" marking the checked ones: rows({"a", "b+"}).
Rows rows(std::vector<std::string> entries) {
  auto fields = TableFields::make({"check", "name"});
  auto out = std::make_shared<std::vector<TableRow>>();
  // Taken by value because the "+" is cut off below. "b+" becomes a checked row with the key "b"
  // and the name "name b".
  for (auto entry : entries) {
    // The emptiness test comes first because back() on an empty string is undefined.
    const bool checked = !entry.empty() && entry.back() == '+';
    if (checked) entry.pop_back();
    TableRow row(fields, {"", "name " + entry});
    row.key = entry;
    row.checked = checked;
    out->push_back(std::move(row));
  }
  return out;
}

// Fields other than "check" get a width of 150 and a minimum of 100, numbers the stored-width test
// relies on.
std::vector<TableColumn> columns(std::vector<std::string> fields) {
  std::vector<TableColumn> out;
  for (auto& field : fields) {
    if (field == "check") {
      out.push_back(TableColumn::check_column());
      continue;
    }
    TableColumn column;
    column.field = field;
    column.title = "T " + field;
    column.width = 150;
    column.min_width = 100;
    out.push_back(std::move(column));
  }
  return out;
}

class TableModelTest : public ::testing::Test {
 protected:
  // The scroll is attached before the first update, so the model can already measure the body when
  // it mounts.
  TableModelTest() { model.grid().set_vertical_scroll(&scroll); }

  // Tests keep the returned value, change a field and pass it to update() again, the way a caller
  // supplies new parameters.
  TableParams params(Rows given) {
    TableParams p;
    p.table_id = "things_v1";
    p.columns = columns({"check", "name"});
    p.rows = std::move(given);
    return p;
  }

  // The rows the grid shows: keys, "+" for checked.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    const auto& grid = model.grid();
    for (std::size_t i = 0; i < grid.row_count(); ++i) {
      // The check mark is read from the grid's row_checked, not from the flag the caller put in
      // the row. The key is dereferenced, so the rows shown must have one.
      out.push_back(*grid.row(i).key + (grid.row_checked(i) ? "+" : ""));
    }
    return out;
  }

  // Gives the position on display, which moves when checked rows go to the top, so look it up
  // right before using it.
  std::size_t index_of(const std::string& key) const {
    for (std::size_t i = 0; i < model.grid().row_count(); ++i) {
      if (model.grid().row(i).key == key) return i;
    }
    // ADD_FAILURE records the failure without leaving the function. The fatal ASSERT macros cannot
    // be used here because the function returns a value, so the test goes on with row 0.
    ADD_FAILURE() << key << " not shown";
    return 0;
  }

  ManualFrames frames;
  test::FakeClock clock;
  MemoryWidths widths;
  FakeScroll scroll;
  // Declared last because it is built from the frames, clock and widths above; it is also
  // destroyed first, while they and the scroll still exist.
  GenericTableModel model{frames, clock, &widths};
};

TEST_F(TableModelTest, CheckedRowStaysOnTopWhenTheFilterExcludesIt) {
  auto p = params(rows({"a", "b", "c"}));
  p.checked_rows_first = true;
  model.update(p);
  frames.settle();
  model.toggle_row_check(index_of("b"));
  frames.settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"b+", "a", "c"}));

  // The row for b now comes from the model's own memory of checked rows.
  p.rows = rows({"a", "c"});  // the caller's filter no longer supplies b
  model.update(p);
  frames.settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"b+", "a", "c"}));

  // A row the caller does supply is taken with the caller's flag, so the remembered check gives
  // way and the caller's order applies again.
  p.rows = rows({"c", "b"});  // b passed unchecked leaves the top
  model.update(p);
  frames.settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"c", "b"}));
  EXPECT_TRUE(model.checked_rows().empty());
}

TEST_F(TableModelTest, CheckAllThenUncheckAllLeavesNothingRemembered) {
  auto p = params(rows({"a", "b", "c"}));
  std::vector<std::pair<bool, std::size_t>> seen;  // event state, memory size at the callback
  p.on_row_checked = [&](const TableRowCheckEvent& event) {
    EXPECT_EQ(event.kind, TableRowCheckEvent::Kind::all);
    // The memory size is read inside the callback to pin down the order: the model updates its
    // checked rows first and reports afterwards, hence 3 on checking and 0 on unchecking. One
    // event covers the three rows.
    seen.emplace_back(event.checked, model.checked_rows().size());
  };
  model.update(p);
  frames.settle();
  model.set_all_checked(true);
  EXPECT_TRUE(model.all_rows_checked());
  model.set_all_checked(false);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::size_t>>{{true, 3}, {false, 0}}));
  EXPECT_TRUE(model.checked_rows().empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TableModelTest, ANewResetTokenDropsTheChecks) {
  auto p = params(rows({"a", "b"}));
  p.checked_rows_first = true;
  p.check_reset_token = 1;
  model.update(p);
  frames.settle();
  model.toggle_row_check(index_of("b"));
  p.rows = rows({"a"});  // b is kept only by the table's memory now
  model.update(p);
  frames.settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"b+", "a"}));
  // The rows are the same as in the update before, so the token alone accounts for b disappearing.
  p.check_reset_token = 2;
  model.update(p);
  frames.settle();
  EXPECT_TRUE(model.checked_rows().empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{"a"}));
}

TEST_F(TableModelTest, RowsAreReplacedOnlyWhenKeysChecksOrValuesChange) {
  int resets = 0;
  // Adds 1 for a change that resets the rows and 0 for any other.
  model.grid().signal_rows_changed().connect([&](const TableRowsChange& change) { resets += change.reset; });
  auto p = params(rows({"a", "b"}));
  model.update(p);
  frames.settle();
  const int after_load = resets;

  struct Step {
    const char* what;
    Rows given;
    bool replaced;
  };
  auto renamed = std::make_shared<std::vector<TableRow>>(*rows({"a", "b"}));
  (*renamed)[1] = TableRow(TableFields::make({"check", "name"}), {"", "other"});
  (*renamed)[1].key = "b";
  // Each step is compared with the list given in the step before it, so the order of these entries
  // matters: the third is equal only because the second already put b first.
  const std::vector<Step> steps = {
      {"an equal new list", rows({"a", "b"}), false},
      {"a new order", rows({"b", "a"}), true},
      {"an equal list again", rows({"b", "a"}), false},
      {"a checked flag", rows({"b+", "a"}), true},
      {"a changed value", renamed, true},
  };
  for (const auto& step : steps) {
    // Counted from just before the update, so the check holds however many resets a single
    // replacement emits.
    const int before = resets;
    p.rows = step.given;
    model.update(p);
    frames.settle();
    EXPECT_EQ(resets > before, step.replaced) << step.what;
  }
  // Shows that the first load was counted at all; otherwise the steps expecting no reset would
  // pass with a dead signal.
  EXPECT_GT(after_load, 0);
}

TEST_F(TableModelTest, StoredWidthsFollowTheColumnSet) {
  // One usable width and one below the column minimum: name takes the stored 260, while qty falls
  // back to its own 150.
  widths.entries["things_v1"] = {{"name", 260}, {"qty", 50}};
  auto p = params(rows({"a"}));
  p.columns = columns({"check", "name", "qty"});
  model.update(p);
  EXPECT_EQ(model.columns()[1].width, 260);
  EXPECT_EQ(model.columns()[2].width, 150);  // 50 is below the minimum of 100
  frames.settle();
  // Mounting stores the grid's widths at once, every column included.
  EXPECT_EQ(widths.entries["things_v1"],
            (std::map<std::string, double>{{"check", 80}, {"name", 260}, {"qty", 150}}));

  // Column 2 is qty. The new width reaches the store without a further update or frame.
  model.resize_column(2, 180);
  EXPECT_EQ(widths.entries["things_v1"]["qty"], 180);

  p.columns = columns({"check", "name", "qty"});
  p.columns[1].title = "Name in another language";
  model.update(p);  // a title change keeps the user's widths
  EXPECT_EQ(model.columns()[1].title, "Name in another language");
  EXPECT_EQ(model.columns()[2].width, 180);

  p.columns = columns({"check", "qty", "name"});
  // Column 2 is now name. It is given 140 but ends at 260, so a stored width beats the one the
  // caller passes.
  p.columns[2].width = 140;
  model.update(p);  // a new field set starts from the stored widths
  EXPECT_EQ(model.columns()[1].width, 180);
  EXPECT_EQ(model.columns()[2].width, 260);

  // Nothing is stored under this id, so the widths saved for things_v1 must not carry over.
  p.table_id = "things_v2";
  p.columns = columns({"check", "qty", "name"});
  model.update(p);  // a new id starts from the columns' own widths
  EXPECT_EQ(model.columns()[1].width, 150);
  EXPECT_EQ(model.columns()[2].width, 150);
}

TEST_F(TableModelTest, ClicksReportTheCellAndClearIt) {
  auto p = params(rows({"a", "b"}));
  p.columns = columns({"check", "name", "action", "documents"});
  std::vector<std::string> events;
  p.on_active_cell_changed = [&](const TableActiveCellEvent& event) {
    // While the callback runs the clicked cell is still the grid's current cell. It is cleared
    // afterwards, and that lets a second click on the same cell be reported again.
    auto cell = model.grid().current_cell();
    ASSERT_TRUE(cell.has_value());
    events.push_back(std::to_string(cell->row) + ":" + event.field);
  };
  model.update(p);
  frames.settle();
  model.activate_cell(1, 1);
  model.activate_cell(1, 1);
  model.activate_cell(5, 1);  // no such row
  EXPECT_EQ(events, (std::vector<std::string>{"1:name", "1:name"}));
  EXPECT_FALSE(model.grid().current_cell().has_value());
  // Of the four columns only name takes clicks; check, action and documents do not.
  EXPECT_FALSE(model.cell_clickable(0));
  EXPECT_TRUE(model.cell_clickable(1));
  EXPECT_FALSE(model.cell_clickable(2));
  EXPECT_FALSE(model.cell_clickable(3));
}

TEST_F(TableModelTest, BodyShowsLoadingEmptyOrGrid) {
  auto p = params(rows({}));
  // The loading body needs both the flag and an empty row list. With the flag off, the same empty
  // list shows the empty body.
  p.is_loading = true;
  model.update(p);
  EXPECT_EQ(model.body(), TableBody::loading);
  p.is_loading = false;
  model.update(p);
  EXPECT_EQ(model.body(), TableBody::empty);
  p.rows = rows({"a"});
  p.is_loading = true;  // loading with rows present shows the rows
  p.is_loading_more = true;
  model.update(p);
  EXPECT_EQ(model.body(), TableBody::grid);
  EXPECT_TRUE(model.shows_loading_more());
  EXPECT_TRUE(model.shows_progress());
}

TEST_F(TableModelTest, ScrollingNearTheEndAsksForMore) {
  int asked = 0;
  auto p = params(rows({"a", "b", "c"}));
  p.has_more = true;
  p.on_load_more = [&] { ++asked; };
  // Set directly, without a signal, so the position is already there when the model mounts. The
  // extent of 2000 means the body overflows and nothing has to be fetched to fill it.
  scroll.at = ScrollPosition{0, 400, 2000};
  model.update(p);
  frames.settle();
  EXPECT_EQ(asked, 0);  // the body is filled
  scroll.move(1000, 400, 2000);
  EXPECT_EQ(asked, 0);
  // The distance to the end is the extent minus the offset: 1000 was too far in the move before,
  // 240 is near enough.
  scroll.move(1760, 400, 2000);
  EXPECT_EQ(asked, 1);

  struct Guard {
    const char* what;
    bool has_more, is_loading, is_loading_more;
  };
  for (const Guard& g : {Guard{"no more", false, false, false}, Guard{"loading", true, true, false},
                         Guard{"loading more", true, false, true}}) {
    p.has_more = g.has_more;
    p.is_loading = g.is_loading;
    p.is_loading_more = g.is_loading_more;
    model.update(p);
    // Read after the update, so the comparison covers the scroll alone. At 1900 only 100 remain, a
    // distance that would ask for more if the guard did not hold.
    const int before = asked;
    scroll.move(1900, 400, 2000);
    EXPECT_EQ(asked, before) << g.what;
  }
}

TEST_F(TableModelTest, AnUnfilledBodyKeepsAskingPageByPage) {
  int asked = 0;
  auto p = params(rows({"a"}));
  p.has_more = true;
  p.on_load_more = [&] { ++asked; };
  // An extent of 0 means there is nothing to scroll, so the model has to ask by itself.
  scroll.at = ScrollPosition{0, 400, 0};
  model.update(p);
  frames.settle();
  EXPECT_EQ(asked, 1);  // once at mounting

  // While a page is on its way the body is still unfilled, but no second request may go out. The
  // total of 2 further down would expose one.
  p.is_loading_more = true;
  model.update(p);
  frames.settle();
  p.rows = rows({"a", "b"});
  p.is_loading_more = false;  // the page came and still fits
  model.update(p);
  frames.settle();
  EXPECT_EQ(asked, 2);

  model.metrics_changed();
  clock.advance(199ms);
  model.metrics_changed();  // restarts the quiet time
  clock.advance(199ms);
  // 398 ms have passed since the first metrics change but only 199 since the second, so the
  // request is still held back; one more millisecond completes the 200.
  frames.settle();
  EXPECT_EQ(asked, 2);
  clock.advance(1ms);
  frames.settle();
  EXPECT_EQ(asked, 3);
}

// A server that answers pages of two rows named after the query, after 100 ms.
class PagedServer {
 public:
  explicit PagedServer(test::FakeClock& clock) : clock_(clock) {}

  // The request is taken by value because a coroutine keeps its own copy of such a parameter
  // across the wait. The server comes in as a pointer, so it must outlive the task.
  static Task<TableFetchPage> fetch(PagedServer* self, TableFetchRequest request) {
    // Copied before the wait, so an answer carries the query it was asked with even if the test
    // changes the query in the meantime.
    const std::string query = self->query;
    self->requests.push_back(request.last_row ? *request.last_row->key : "(top)");
    co_await sleep_for(self->clock_, 100ms);
    // Works out the page from the number in the last key: "q-2" gives 2 / 2 = page 1, whose rows
    // are q-3 and q-4. The key has to begin with a query of the same length as the current one.
    const int page = request.last_row ? std::stoi(request.last_row->key->substr(query.size() + 1)) / 2 : 0;
    TableFetchPage answer;
    for (int i = 0; i < 2; ++i) {
      TableRow row({{"name", query}});
      row.key = query + "-" + std::to_string(page * 2 + i + 1);
      answer.rows.push_back(std::move(row));
    }
    // With 3 pages, page 2 is the last since 2 + 1 >= 3; it holds the rows 5 and 6.
    answer.is_last = page + 1 >= self->pages;
    co_return answer;
  }

  std::string query = "q";
  int pages = 3;
  std::vector<std::string> requests;

 private:
  test::FakeClock& clock_;
};

TEST_F(TableModelTest, ServerFedGridFetchesPagesAndStartsOverOnFilter) {
  PagedServer server(clock);
  TableParams p;
  p.table_id = "paged";
  p.columns = columns({"name"});
  p.infinite_scroll =
      InfiniteScrollSource{[&server](TableFetchRequest r) { return PagedServer::fetch(&server, r); }};
  // With the body overflowing, mounting fetches one page and then waits for a scroll.
  scroll.at = ScrollPosition{0, 400, 2000};  // a page overflows the body
  model.update(p);
  EXPECT_EQ(model.body(), TableBody::grid);
  frames.settle();
  ASSERT_EQ(server.requests, (std::vector<std::string>{"(top)"}));
  EXPECT_TRUE(model.fetching());
  clock.advance(100ms);
  frames.settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"q-1", "q-2"}));
  EXPECT_FALSE(model.fetching());

  // 200 remain to the end. The request goes out during the signal itself, with no frame in
  // between.
  scroll.move(1800, 400, 2000);  // near the end: the page after q-2
  EXPECT_EQ(server.requests.back(), "q-2");
  clock.advance(100ms);
  EXPECT_EQ(shown(), (std::vector<std::string>{"q-1", "q-2", "q-3", "q-4"}));

  // A filter event while a page is on its way: the late answer is dropped.
  scroll.move(1800, 400, 2000);
  EXPECT_EQ(server.requests.back(), "q-4");
  clock.advance(50ms);
  server.query = "z";
  // Starts a new fetch from the top 50 ms into the old one, so the two answers arrive 50 ms apart.
  model.grid().post_filter_event();
  EXPECT_EQ(scroll.jumps.back(), 0);
  clock.advance(50ms);  // the old answer arrives
  // The four old rows are still there: the late page was not appended, and the grid keeps its rows
  // until the new query's first page replaces them.
  EXPECT_EQ(model.grid().row_count(), 4u);
  clock.advance(50ms);
  EXPECT_EQ(shown(), (std::vector<std::string>{"z-1", "z-2"}));

  // Rows that do not fill the body fetch on until the last page.
  scroll.at = ScrollPosition{0, 400, 0};
  // Two rounds fetch the remaining pages, after z-2 and after z-4. The other two give a surplus
  // request the chance to appear, which would be recorded as "z-6".
  for (int i = 0; i < 4; ++i) {
    frames.settle();
    clock.advance(100ms);
  }
  EXPECT_EQ(model.grid().row_count(), 6u);
  EXPECT_EQ(server.requests.back(), "z-4");
}

}  // namespace
}  // namespace app
