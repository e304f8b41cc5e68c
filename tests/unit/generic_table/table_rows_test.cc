// Row keys, the memory of checked rows, stored widths, insets and the paging
// helpers, as pure functions.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/checked_rows_memory.h"
#include "app/helpers/widgets/generic_table/column_widths.h"
#include "app/helpers/widgets/generic_table/table_grid.h"
#include "app/helpers/widgets/generic_table/table_paging.h"
#include "app/helpers/widgets/generic_table/table_row.h"

namespace app {
namespace {

// Feeds hand-built rows, columns and scroll positions to the table helpers and compares the
// results with exact values. Rows turn into string keys, and under those keys the memory of
// checked rows decides what it keeps and how it merges with an incoming page. The width and inset
// helpers change a vector of columns in place, so those tests read the same vector back. Paging
// tests set a stub scroll by hand. Row references are pointers into vectors owned by the test,
// which must outlive each call that uses them.
TableRow keyed(std::string key, TableRow row) {
  row.key = std::move(key);
  return row;
}

// The expected key is the full string with its prefix, so a value found in the wrong field fails
// even when the text is the same.
struct KeyCase {
  const char* name;
  TableRow row;
  std::string key;
};

TEST(TableRowKey, FollowsTheOrderOfPreference) {
  // Where two key fields compete, the losing one is listed first, so position in the row cannot
  // explain the result. An empty string is a value and ends the search, while a null is passed
  // over: a null id with inn 77 gives inn:77. With no key field, the cells make the key, sorted by
  // field, with a null written as the word null.
  const std::vector<KeyCase> cases = {
      {"value key wins over cells", keyed("42", TableRow({{"id", "7"}, {"name", "Nut"}})), "value_key:42"},
      {"empty value key", keyed("", TableRow({{"id", "7"}})), "value_key:"},
      {"id before inn", TableRow({{"inn", "77"}, {"id", "7"}}), "id:7"},
      {"inn before uuid", TableRow({{"uuid", "u"}, {"inn", "77"}, {"guid", "g"}}), "inn:77"},
      {"uuid before guid", TableRow({{"guid", "g"}, {"uuid", "u"}}), "uuid:u"},
      {"guid alone", TableRow({{"name", "x"}, {"guid", "g"}}), "guid:g"},
      {"an empty id counts", TableRow({{"id", ""}, {"inn", "77"}}), "id:"},
      {"an id without value is skipped", TableRow({{"id", std::nullopt}, {"inn", "77"}}), "inn:77"},
      {"cells sorted by field", TableRow({{"qty", "3"}, {"name", "Nut"}, {"note", std::nullopt}}),
       "cells:name=Nut;note=null;qty=3;"},
      {"no cells", TableRow(), "cells:"},
  };
  for (const auto& c : cases) EXPECT_EQ(row_key_of(c.row), c.key) << c.name;
}

TEST(TableRowKey, EqualCellsGiveEqualKeysWhateverTheBuildOrder) {
  TableRow a({{"b", "2"}, {"a", "1"}});
  TableRow b({{"a", "1"}, {"b", "2"}});
  EXPECT_EQ(row_key_of(a), row_key_of(b));
  // Rows without value keys but with the same id are the same row.
  EXPECT_EQ(row_key_of(TableRow({{"id", "9"}, {"name", "old"}})),
            row_key_of(TableRow({{"id", "9"}, {"name", "new"}})));
}

TEST(TableRow, SharedFieldsKeepValuesApart) {
  auto fields = TableFields::make({"id", "name", "note"});
  // Values are matched to the shared fields by position, so the third one, a null, belongs to
  // "note".
  TableRow row(fields, {"7", "", std::nullopt});
  EXPECT_EQ(row.value("id"), "7");
  EXPECT_EQ(row.value("name"), "");
  EXPECT_TRUE(row.has_cell("note"));
  EXPECT_EQ(row.value("note"), std::nullopt);
  // A missing field reads as empty text, just as an empty cell would, so has_cell is what tells
  // them apart.
  EXPECT_FALSE(row.has_cell("missing"));
  EXPECT_EQ(row.text("missing"), "");
  // One value for three fields is refused, because matching by position needs equal counts.
  // Repeated field names are refused as well, since a lookup by name would have two answers.
  EXPECT_THROW(TableRow(fields, {"only one"}), std::invalid_argument);
  EXPECT_THROW(TableFields::make({"a", "a"}), std::invalid_argument);
}

TEST(TableRow, SameCellsComparesKeysAndValues) {
  auto fields = TableFields::make({"id", "name"});
  TableRow shared(fields, {"1", "Nut"});
  // A row on shared fields equals one built from pairs in another order, so the comparison goes by
  // field name.
  EXPECT_TRUE(same_row_cells(shared, TableRow({{"name", "Nut"}, {"id", "1"}})));
  EXPECT_FALSE(same_row_cells(shared, TableRow({{"id", "1"}, {"name", "Bolt"}})));
  // The cells agree, but only one row carries a value key, and that is enough to make them differ.
  EXPECT_FALSE(same_row_cells(shared, keyed("1", TableRow({{"id", "1"}, {"name", "Nut"}}))));
  EXPECT_FALSE(same_row_cells(TableRow({{"a", ""}}), TableRow({{"a", std::nullopt}})));
}

// The result points into the given vector, which must neither go away nor reallocate while the
// references are in use. The checked flag is read at the moment of this call.
std::vector<TableRowRef> refs(const std::vector<TableRow>& rows) {
  std::vector<TableRowRef> out;
  for (const auto& row : rows) out.push_back({&row, row.checked});
  return out;
}

// A plus after the key marks a row shown as checked, so one comparison covers both order and
// state.
std::vector<std::string> keys(const TableDisplayRows& shown) {
  std::vector<std::string> out;
  for (const auto& ref : shown.rows) out.push_back(row_key_of(*ref.row) + (ref.checked ? "+" : ""));
  return out;
}

TEST(CheckedRowsMemory, KeepsFirstCheckOrderAndShowsCheckedRowsFirst) {
  CheckedRowsMemory memory;
  TableRow a({{"id", "a"}}), b({{"id", "b"}}), c({{"id", "c"}});
  memory.remember("id:b", b);
  memory.remember("id:a", a);
  memory.remember("id:b", TableRow({{"id", "b"}, {"name", "renamed"}}));  // keeps its place
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(memory.entries().front().key, "id:b");
  EXPECT_EQ(memory.entries().front().row->value("name"), "renamed");
  // The test never set this flag on the row it passed in; remembering a row marks the stored one
  // as checked.
  EXPECT_TRUE(memory.entries().front().row->checked);

  std::vector<TableRow> incoming = {a, c};
  auto first = memory.rows_for_display(refs(incoming), true);
  // Row b is shown although it did not arrive, and a appears once, in its remembered place instead
  // of its incoming one. Unremembered c follows.
  EXPECT_EQ(keys(first), (std::vector<std::string>{"id:b+", "id:a+", "id:c"}));
  auto unchanged = memory.rows_for_display(refs(incoming), false);
  EXPECT_EQ(keys(unchanged), (std::vector<std::string>{"id:a", "id:c"}));
}

TEST(CheckedRowsMemory, IncomingRowsSetTheirOwnStateOnly) {
  CheckedRowsMemory memory;
  memory.remember("id:a", TableRow({{"id", "a"}}));
  memory.remember("id:b", TableRow({{"id", "b"}}));
  std::vector<TableRow> incoming = {TableRow({{"id", "a"}}), TableRow({{"id", "c"}})};
  // This has to precede refs(), which reads the flag when it is called.
  incoming[1].checked = true;
  memory.take_incoming(refs(incoming));
  // a arrived unchecked and is forgotten, c arrived checked, b did not arrive.
  EXPECT_FALSE(memory.contains("id:a"));
  EXPECT_TRUE(memory.contains("id:b"));
  EXPECT_TRUE(memory.contains("id:c"));
}

TEST(ColumnWidths, StoredWidthsRespectTheMinimum) {
  std::vector<TableColumn> columns(4);
  const char* fields[] = {"below", "equal", "absent", "nan"};
  // Each column starts at 150 with a minimum of 100, so 150 afterwards means that no stored width
  // was taken.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i].field = fields[i];
    columns[i].width = 150;
    columns[i].min_width = 100;
  }
  // A stored 99 is dropped, not raised to the minimum, while exactly 100 is taken. NaN needs its
  // own care: comparisons with it are false, so a plain "less than minimum" test would let it in.
  // The name "gone" matches no column and has no effect.
  apply_saved_column_widths(
      columns,
      {{"below", 99}, {"equal", 100}, {"nan", std::numeric_limits<double>::quiet_NaN()}, {"gone", 300}});
  EXPECT_EQ(columns[0].width, 150);
  EXPECT_EQ(columns[1].width, 100);
  EXPECT_EQ(columns[2].width, 150);
  EXPECT_EQ(columns[3].width, 150);
  EXPECT_EQ(column_widths_of(columns),
            (std::map<std::string, double>{{"absent", 150}, {"below", 150}, {"equal", 100}, {"nan", 150}}));
}

TEST(ColumnWidths, FirstColumnGetsTheWiderLeftInset) {
  struct Case {
    std::optional<TableInsets> given;
    std::size_t position;
    TableInsets expected;
  };
  // The left inset decides for the whole set. In the first column 8 is under 12, so all four
  // numbers become 12, 0, 4, 0, while 16 keeps its own 16, 1, 9, 1. In later columns the limit is
  // 4.
  const std::vector<Case> cases = {
      {std::nullopt, 0, {12, 0, 4, 0}},
      {TableInsets{8, 1, 8, 1}, 0, {12, 0, 4, 0}},
      {TableInsets{16, 1, 9, 1}, 0, {16, 1, 9, 1}},
      {std::nullopt, 1, {4, 0, 4, 0}},
      {TableInsets{2, 0, 2, 0}, 1, {4, 0, 4, 0}},
      {TableInsets{6, 0, 0, 0}, 1, {6, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<TableColumn> columns(2);
    columns[c.position].cell_padding = c.given;
    apply_first_column_inset(columns);
    EXPECT_EQ(*columns[c.position].cell_padding, c.expected) << "column " << c.position;
    // Title padding is not given here, so it gets the default for its position, even where the
    // cells keep a left inset of 16.
    EXPECT_EQ(columns[c.position].title_padding->left, c.position == 0 ? 12 : 4);
  }
}

TEST(TablePaging, MergeUniqueById) {
  using List = std::vector<std::string>;
  // The first character is the id, so a1 and a3 are two versions of one item.
  auto id = [](const std::string& s) { return s.substr(0, 1); };
  auto existing = std::make_shared<const List>(List{"a1", "b1"});
  // Shared pointers compare by address: when nothing new arrives, the very same list must come
  // back, not an equal copy.
  EXPECT_EQ(merge_unique_by_id(existing, List{}, id), existing);
  EXPECT_EQ(merge_unique_by_id(existing, List{"a2", "b2"}, id), existing);
  // a3 is already present and c2 repeats c1 within the same page. The first occurrence wins, which
  // leaves a1, b1, c1, d1.
  auto merged = merge_unique_by_id(existing, List{"c1", "a3", "c2", "d1"}, id);
  EXPECT_NE(merged, existing);
  EXPECT_EQ(*merged, (List{"a1", "b1", "c1", "d1"}));
  EXPECT_EQ(*merge_unique_by_id<std::string>(nullptr, List{"x1"}, id), List{"x1"});
}

TEST(TablePaging, RowsInViewForCounters) {
  EXPECT_EQ(table_rows_in_view(0, ScrollPosition{0, 480, 100}, 48), 0u);
  EXPECT_EQ(table_rows_in_view(30, std::nullopt, 48), 30u);
  // Ten rows of 48 take 480. A height of 490 still counts ten rows and 491 counts eleven, so a
  // small remainder does not add a row.
  EXPECT_EQ(table_rows_in_view(30, ScrollPosition{0, 490, 1000}, 48), 10u);
  EXPECT_EQ(table_rows_in_view(30, ScrollPosition{0, 491, 1000}, 48), 11u);
  // The count is capped by the rows that exist, and a body of zero height still counts one row.
  EXPECT_EQ(table_rows_in_view(5, ScrollPosition{0, 490, 0}, 48), 5u);
  EXPECT_EQ(table_rows_in_view(5, ScrollPosition{0, 0, 0}, 48), 1u);
}

// Reports the position a test stores in it, or none, and ignores jumps, so the code under test
// cannot move it.
class StillScroll : public VerticalScroll {
 public:
  std::optional<ScrollPosition> at;
  std::optional<ScrollPosition> position() const override { return at; }
  void jump_to(double) override {}
};

TEST(TablePaging, ViewportNeedsMoreRowsOnlyWhenNothingScrolls) {
  StillScroll scroll;
  EXPECT_FALSE(table_viewport_needs_more_rows(nullptr));
  EXPECT_FALSE(table_viewport_needs_more_rows(&scroll));
  scroll.at = ScrollPosition{0, 400, 0};
  EXPECT_TRUE(table_viewport_needs_more_rows(&scroll));
  scroll.at = ScrollPosition{0, 400, 1};
  EXPECT_FALSE(table_viewport_needs_more_rows(&scroll));
  // NaN must count as "unknown", not as "nothing to scroll". A check written as "not greater than
  // zero" would answer true here.
  scroll.at = ScrollPosition{0, 400, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_FALSE(table_viewport_needs_more_rows(&scroll));
}

TEST(TablePaging, ViewportFillAsksAgainOnlyWhenMorePagesAndNothingScrolls) {
  struct Row {
    const char* what;
    bool more_pages;
    std::optional<ScrollPosition> at;
    int fetches;
  } rows[] = {
      {"rows short of the body, more pages", true, ScrollPosition{0, 400, 0}, 1},
      {"rows short of the body, last page", false, ScrollPosition{0, 400, 0}, 0},
      {"rows fill the body", true, ScrollPosition{0, 400, 120}, 0},
      {"body not laid out yet", true, std::nullopt, 0},
  };
  for (const auto& row : rows) {
    TableGrid grid;
    int fetches = 0;
    // The request for more rows leaves through the grid's filter event, so counting that signal
    // counts the fetches.
    grid.signal_filter_event().connect([&] { ++fetches; });
    StillScroll scroll;
    scroll.at = row.at;
    fill_infinity_viewport_if_needed(row.more_pages, &scroll, &grid);
    EXPECT_EQ(fetches, row.fetches) << row.what;
  }
  fill_infinity_viewport_if_needed(true, nullptr, nullptr);  // nothing to ask, nothing to crash
}

}  // namespace
}  // namespace app
