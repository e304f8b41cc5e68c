// The administrators' server-paged table frame without a display: the
// counter, the filter debounce, the one-shot requests of the controller and
// a failed page.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"
#include "app/helpers/widgets/generic_table/table_grid.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Holds queued steps until the test calls frame(), so a test can look at the state both before and
// after a frame has passed.
class ManualFrames : public TableFrameScheduler {
 public:
  void after_frame(std::function<void()> step) override { queue_.push_back(std::move(step)); }
  void frame() {
    // The queue is moved out before the walk, because a step may call after_frame again. Its new
    // step then lands in the emptied queue and waits for the next frame, instead of growing the
    // vector being iterated.
    auto steps = std::move(queue_);
    queue_.clear();
    for (auto& step : steps) step();
  }

 private:
  std::vector<std::function<void()>> queue_;
};

// The position stays empty until the first move(), which gives the tests a grid whose scroll area
// has no measurements yet.
class FakeScroll : public VerticalScroll {
 public:
  std::optional<ScrollPosition> at;
  std::optional<ScrollPosition> position() const override { return at; }
  // Changes the offset without emitting signal_changed, unlike move(), so a jump made by the code
  // under test does not set off another round of listeners.
  void jump_to(double offset) override { at->offset = offset; }
  void move(double offset, double viewport, double max_extent) {
    // The position is stored before the signal goes out, so a listener that calls position() reads
    // the new values.
    at = ScrollPosition{offset, viewport, max_extent};
    signal_changed().emit();
  }
};

// Keys are the row indexes as text, so two calls produce the same key for the same index. A count
// of 0 gives an empty list.
std::vector<TableRow> make_rows(int count) {
  auto fields = TableFields::make({"check", "name"});
  std::vector<TableRow> out;
  for (int i = 0; i < count; ++i) {
    TableRow row(fields, {"", "row " + std::to_string(i)});
    row.key = std::to_string(i);
    out.push_back(std::move(row));
  }
  return out;
}

Task<TableFetchPage> page_of(int count, bool last) {
  co_return TableFetchPage{make_rows(count), last};
}

Task<TableFetchPage> failing_page() {
  throw std::runtime_error("offline");
  // Never reached, but the co_return makes this function a coroutine. Without it the throw would
  // leave the call itself, and the frame would not meet the error through the task it awaits.
  co_return TableFetchPage{};
}

// A controller's side of the frame, as plain values.
struct Member {
  int rows = 0;
  std::int64_t total = 0;
  bool more = false;
  bool grid_reset = false;
  bool row_sync = false;
  bool fail = false;
  std::vector<std::string> searches;
  std::vector<bool> fetches;  // the reset flag of each
  int failures = 0;

  // The hooks capture this and read the fields when called, so a test can change a field after
  // building the frame and the next call sees it. The Member must therefore outlive the frame and
  // stay where it is.
  ServerPagedTableHooks hooks() {
    ServerPagedTableHooks h;
    h.fetch = [this](bool reset) {
      fetches.push_back(reset);
      // A successful page is marked as the last one, so a single fetch does not lead to a chain of
      // further pages.
      return fail ? failing_page() : page_of(rows, true);
    };
    h.rows = [this] { return make_rows(rows); };
    h.total = [this] { return total; };
    h.more_pages = [this] { return more; };
    // Reads and clears the flag in one go: a request is handed out once. A flag that is still true
    // afterwards tells the test that the frame has not taken it.
    h.take_grid_reset = [this] { return std::exchange(grid_reset, false); };
    h.take_row_sync = [this] { return std::exchange(row_sync, false); };
    h.apply_search = [this](std::string text) { searches.push_back(std::move(text)); };
    h.fetch_failed = [this](std::exception_ptr) { ++failures; };
    return h;
  }
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    // The grid's filter event is how these tests recognise a start over from page 1, so filters
    // counts the reloads.
    filter_events = grid.signal_filter_event().connect([this] { ++filters; });
  }
  // The handler writes to filters, which is destroyed before grid, so the connection is cut before
  // either goes.
  ~FrameTest() override { filter_events.disconnect(); }

  Member member;
  test::FakeClock clock;
  ManualFrames frames;
  TableGrid grid;
  FakeScroll scroll;
  int filters = 0;
  sigc::connection filter_events;
};

TEST_F(FrameTest, CounterShowsRowsInViewOfTheTotal) {
  member.total = 57;
  ServerPagedTableFrame frame(member.hooks(), clock, frames);
  EXPECT_EQ(frame.counter_text(), "0 / 0") << "before the first load";
  frame.grid_loaded(grid);
  EXPECT_EQ(frame.counter_text(), "0 / 57") << "no rows held";
  grid.append_rows(make_rows(20));
  EXPECT_EQ(frame.counter_text(), "20 / 57") << "no scroll position yet: every row held";
  grid.set_vertical_scroll(&scroll);
  grid.notify_listeners();
  scroll.move(0, 245, 735);
  EXPECT_EQ(frame.counter_text(), "5 / 57") << "ceil(245 / 49)";
  // The count runs from the top of the list to the lower edge of the view: (100 + 245) / 49 is
  // 7.04, rounded up to 8.
  scroll.move(100, 245, 735);
  EXPECT_EQ(frame.counter_text(), "8 / 57");
  // 5245 / 49 would round up to 108, but the grid holds 20 rows and that is the cap.
  scroll.move(5000, 245, 735);
  EXPECT_EQ(frame.counter_text(), "20 / 57") << "never more than held";
}

TEST_F(FrameTest, AGridResetWinsOverARowSyncWhichWaitsForTheNextUpdate) {
  ServerPagedTableFrame frame(member.hooks(), clock, frames);
  member.grid_reset = true;
  member.row_sync = true;
  frame.update_step();
  EXPECT_TRUE(member.grid_reset && member.row_sync) << "before the grid has loaded both requests stay";
  frame.grid_loaded(grid);
  // This step takes the reset and stops there: one filter event, no rows copied, and row_sync left
  // set for the step after it.
  frame.update_step();
  EXPECT_EQ(filters, 1) << "the write made the grid fetch page 1 again";
  EXPECT_TRUE(member.row_sync);
  EXPECT_EQ(grid.row_count(), 0u);
  member.rows = 3;
  member.total = 3;
  frame.update_step();
  EXPECT_FALSE(member.row_sync);
  EXPECT_EQ(grid.row_count(), 3u) << "the rows were copied from the controller";
  EXPECT_EQ(filters, 1);
  EXPECT_EQ(frame.counter_text(), "3 / 3");
  // An empty controller list is copied like any other, so the grid goes from 3 rows to 0 rather
  // than keeping stale ones.
  member.rows = 0;
  member.total = 0;
  member.row_sync = true;
  frame.update_step();
  EXPECT_EQ(grid.row_count(), 0u);
  EXPECT_EQ(frame.counter_text(), "0 / 0");
}

TEST_F(FrameTest, ATableKeepingRowsOfItsOwnIsUpdatedInPlaceInsteadOfTheRowSync) {
  auto hooks = member.hooks();
  std::vector<bool> steps;  // the row-sync flag of each in-place update
  hooks.update_in_place = [&](TableGrid& g, bool row_sync) {
    steps.push_back(row_sync);
    // Adding rows only to an empty grid keeps the count at 2 over both updates, so a copy of the
    // controller's 5 rows would show up.
    if (g.row_count() == 0) g.append_rows(make_rows(2));
  };
  ServerPagedTableFrame frame(std::move(hooks), clock, frames);
  frame.grid_loaded(grid);
  member.rows = 5;
  member.total = 5;
  member.grid_reset = true;
  member.row_sync = true;
  frame.update_step();
  EXPECT_TRUE(steps.empty()) << "a grid reset still ends the step";
  frame.update_step();
  frame.update_step();
  // The hook runs on each step that is not ended by a reset. The first call receives the waiting
  // row-sync flag, the second finds it already taken.
  EXPECT_EQ(steps, (std::vector<bool>{true, false}));
  EXPECT_EQ(grid.row_count(), 2u) << "the controller's rows were not copied over the table's own";
  EXPECT_EQ(frame.counter_text(), "2 / 5");
}

// A typing burst ends in one reload; each table takes the text as its
// own rules say: trimmed or as typed, once the typing paused or at every
// keystroke.
TEST_F(FrameTest, ATypingBurstAppliesTheSearchAsTheTableAsksAndReloadsOnce) {
  struct Case {
    const char* table;
    bool trim;
    bool at_once;
    std::vector<std::string> during;  // applied before the pause ended
    std::vector<std::string> after;
  };
  const std::vector<Case> cases{
      {"organisations", true, false, {}, {"770"}},
      {"tariff plans", false, false, {}, {" 770 "}},
      {"workspace members", true, true, {"77", "770"}, {"77", "770"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // A fresh Member, frame and table for each case keep the recorded searches and reloads apart;
    // the clock is shared, so only the time elapsed counts.
    Member typed;
    auto hooks = typed.hooks();
    hooks.trim_search = c.trim;
    hooks.search_at_once = c.at_once;
    ServerPagedTableFrame frame(std::move(hooks), clock, frames);
    TableGrid table;
    int reloads = 0;
    sigc::connection counting = table.signal_filter_event().connect([&reloads] { ++reloads; });
    frame.grid_loaded(table);
    frame.filter_changed(" 77");
    clock.advance(200ms);
    frame.filter_changed(" 770 ");
    // The second keystroke restarts the pause. By now 519 ms have passed since the first one but
    // 319 ms since the second, so the reload is due one millisecond later, at 320.
    clock.advance(319ms);
    EXPECT_EQ(typed.searches, c.during);
    EXPECT_EQ(reloads, 0);
    clock.advance(1ms);
    // For the table that searches at once this is the same list as before the pause ended: the
    // pause adds the reload but does not apply the text a second time.
    EXPECT_EQ(typed.searches, c.after);
    EXPECT_EQ(reloads, 1);
    counting.disconnect();
  }
}

// The promo codes count what is loaded, not what is in view; and a grid
// reset scrolls nothing.
TEST_F(FrameTest, ALoadedCounterCountsEveryRowHeldAndAResetLeavesTheScroll) {
  auto hooks = member.hooks();
  hooks.count_loaded = true;
  member.total = 57;
  ServerPagedTableFrame frame(std::move(hooks), clock, frames);
  frame.grid_loaded(grid);
  grid.set_vertical_scroll(&scroll);
  grid.append_rows(make_rows(20));
  scroll.move(0, 245, 735);
  EXPECT_EQ(frame.counter_text(), "20 / 57") << "loaded, not the 5 in view";
  // A non-zero offset is needed here, since a jump to the top could not be noticed from 0.
  scroll.move(300, 245, 735);
  member.grid_reset = true;
  frame.update_step();
  // Plays the part of the reload after the reset: the old rows go and 25 new ones arrive. The
  // frame run next would carry out a scroll step if one had been queued.
  grid.remove_all_rows(false);
  grid.append_rows(make_rows(25));
  frames.frame();
  EXPECT_EQ(scroll.at->offset, 300) << "nothing scrolls after a reset";
}

TEST_F(FrameTest, ThemeOrLanguageChangeCopiesTheRowsAfterTheFrame) {
  ServerPagedTableFrame frame(member.hooks(), clock, frames);
  frame.grid_loaded(grid);
  member.rows = 2;
  frame.appearance_changed();
  // The copy waits for the frame, and it happens although no row sync was requested.
  EXPECT_EQ(grid.row_count(), 0u);
  frames.frame();
  EXPECT_EQ(grid.row_count(), 2u);
}

TEST_F(FrameTest, ResizingWithMorePagesAndNoScrollbarStartsOverFromPageOne) {
  ServerPagedTableFrame frame(member.hooks(), clock, frames);
  frame.grid_loaded(grid);
  grid.set_vertical_scroll(&scroll);
  // A maximum extent of 0 means the rows fit the 900 high view, so scrolling could never ask for
  // the remaining pages.
  scroll.move(0, 900, 0);
  member.more = true;
  frame.metrics_changed();
  clock.advance(150ms);
  // A second resize 150 ms after the first; together they must end in one reload, not two.
  frame.metrics_changed();
  clock.advance(200ms);
  frames.frame();
  EXPECT_EQ(filters, 1);
}

TEST_F(FrameTest, AFailedPageIsReportedAndEndsThePass) {
  ServerPagedTableFrame frame(member.hooks(), clock, frames);
  member.fail = true;
  auto source = frame.source();
  TableFetchPage page = test::run_task(source.fetch(TableFetchRequest{}));
  EXPECT_TRUE(page.rows.empty());
  // The failure becomes an empty last page, so the grid has no reason to go on asking, while the
  // error itself reaches the fetch_failed hook.
  EXPECT_TRUE(page.is_last);
  EXPECT_EQ(member.failures, 1);
  EXPECT_EQ(member.fetches, std::vector<bool>{true}) << "no last row: from page 1";
  member.fail = false;
  member.rows = 4;
  TableFetchRequest next;
  // The presence of a last row is what turns the reset flag off. The same source is used again,
  // which shows that a failed page does not block later ones.
  next.last_row = make_rows(1).front();
  page = test::run_task(source.fetch(next));
  EXPECT_EQ(page.rows.size(), 4u);
  EXPECT_EQ(member.fetches.back(), false);
}

}  // namespace
}  // namespace app
