// Paging helpers of the generic table: the grid body's vertical scroll as a
// display-free interface, the tests that decide when to ask for more rows,
// the counter of rows in view, and merging a fetched page without
// duplicates.
#pragma once

#include <sigc++/signal.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace app {

class TableGrid;

// Asks for the next page when the end of the scroll range is this close.
inline constexpr double kTableLoadMoreThreshold = 240;

struct ScrollPosition {
  double offset = 0;
  double viewport = 0;
  double max_extent = 0;  // largest offset; 0 when everything fits
};

// The grid body's vertical scroll. It has a position once the body is laid
// out.
class VerticalScroll {
 public:
  virtual ~VerticalScroll() = default;
  virtual std::optional<ScrollPosition> position() const = 0;
  virtual void jump_to(double offset) = 0;
  // Every movement and every change of the range.
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  sigc::signal<void()> changed_;
};

// Distance from the offset to the end of the range, never below 0.
double table_remaining_scroll(const ScrollPosition& position);

// True when the scroll has a position and nothing to scroll (the rows do not
// fill the body); false without a scroll, without a position, or for a range
// that is not a number.
bool table_viewport_needs_more_rows(const VerticalScroll* scroll);

// Posts the grid's filter event, which makes an infinite-scroll grid fetch
// again from the first page. Nothing without a grid.
void request_infinity_scroll_fill(TableGrid* grid);

// When `more_pages` and the rows do not fill the body: request_infinity_scroll_fill.
void fill_infinity_viewport_if_needed(bool more_pages, const VerticalScroll* scroll, TableGrid* grid);

// The rows in view for the counters of list screens: with rows and a
// position, ceil((offset + viewport) / (row height + 1)) within 1..rows;
// without a position all rows; without rows 0.
std::size_t table_rows_in_view(std::size_t row_count, std::optional<ScrollPosition> position,
                               double row_height);

// Appends the items of `page` whose id is new (the first of equal ids
// inside the page wins). Gives back `existing` itself when nothing is added.
template <typename T, typename IdOf>
std::shared_ptr<const std::vector<T>> merge_unique_by_id(std::shared_ptr<const std::vector<T>> existing,
                                                         const std::vector<T>& page, IdOf id_of) {
  if (page.empty()) return existing;
  std::unordered_set<std::string> ids;
  if (existing) {
    for (const auto& item : *existing) ids.insert(std::string(id_of(item)));
  }
  std::vector<const T*> kept;
  for (const auto& item : page) {
    if (ids.insert(std::string(id_of(item))).second) kept.push_back(&item);
  }
  if (kept.empty()) return existing;
  auto merged = std::make_shared<std::vector<T>>();
  merged->reserve((existing ? existing->size() : 0) + kept.size());
  if (existing) merged->insert(merged->end(), existing->begin(), existing->end());
  for (const T* item : kept) merged->push_back(*item);
  return merged;
}

}  // namespace app
