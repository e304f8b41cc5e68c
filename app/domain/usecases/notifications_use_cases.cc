/*
 * Walks the inbox page by page from page 1, awaiting one page before asking for the next. One
 * search gathers matches across pages; the other returns at the first match, so later pages are
 * not requested. Nothing is kept between calls.
 */
#include "app/domain/usecases/notifications_use_cases.h"

#include <algorithm>

#include "app/utils/text/ascii_text.h"

namespace app {

Task<std::vector<AppNotification>> NotificationsUseCases::list_all_unread() {
  std::vector<AppNotification> unread;
  std::int64_t page_count = 1;
  for (std::int32_t page = 1; page <= page_count && page <= kScanMaxPages; ++page) {
    auto call = repository_.list(kScanPageSize, page, true);
    PaginatedNotifications found = co_await std::move(call);
    for (auto& item : found.items) {
      // Checked again although the filter was requested. Moving an item out leaves the vector's
      // size unchanged, so the empty() test below still tells whether the page had rows.
      if (!item.read_at) unread.push_back(std::move(item));
    }
    // A total of 3 lets pages 1 to 3 run; a total of 0 is raised to 1, which ends the loop after
    // the first page.
    page_count = std::max<std::int64_t>(found.total_pages, 1);
    if (found.items.empty()) break;
  }
  co_return unread;
}

Task<std::optional<AppNotification>> NotificationsUseCases::find_by_id(std::string id) {
  const std::string wanted = trim_ascii(id);
  if (wanted.empty()) co_return std::nullopt;
  for (std::int32_t page = 1; page <= kScanMaxPages; ++page) {
    auto call = repository_.list(kScanPageSize, page, false);
    PaginatedNotifications found = co_await std::move(call);
    for (auto& item : found.items) {
      if (item.id == wanted) co_return std::move(item);
    }
    if (found.items.empty() || page >= found.total_pages) break;
  }
  co_return std::nullopt;
}

}  // namespace app
