/*
 * Works out from a scroll position whether the rows leave the body unfilled, and how many rows lie
 * between the top and the bottom edge of the view. The viewport test reads the position, and its
 * yes together with more pages leads to the grid's filter event.
 */
#include "app/helpers/widgets/generic_table/table_paging.h"

#include <algorithm>
#include <cmath>

#include "app/helpers/widgets/generic_table/table_grid.h"

namespace app {

double table_remaining_scroll(const ScrollPosition& position) {
  return std::max(0.0, position.max_extent - position.offset);
}

bool table_viewport_needs_more_rows(const VerticalScroll* scroll) {
  if (!scroll) return false;
  auto position = scroll->position();
  if (!position || std::isnan(position->max_extent)) return false;
  return position->max_extent <= 0;
}

void request_infinity_scroll_fill(TableGrid* grid) {
  if (grid) grid->post_filter_event();
}

void fill_infinity_viewport_if_needed(bool more_pages, const VerticalScroll* scroll, TableGrid* grid) {
  if (more_pages && table_viewport_needs_more_rows(scroll)) request_infinity_scroll_fill(grid);
}

std::size_t table_rows_in_view(std::size_t row_count, std::optional<ScrollPosition> position,
                               double row_height) {
  if (row_count == 0) return 0;
  if (!position) return row_count;
  double pitch = row_height + 1;
  double in_view = pitch > 0 ? std::ceil((position->offset + position->viewport) / pitch) : 1;
  // Casting a NaN or infinite result to an integer is undefined, so those become 1 first. Offset
  // 100, viewport 480 and row height 48 give 580 / 49, rounded up to 12.
  if (!std::isfinite(in_view) || in_view < 1) return 1;
  return std::min(row_count, static_cast<std::size_t>(in_view));
}

}  // namespace app
