/*
 * Keeps the removal marks and raises the change signal that makes listeners reload. A mark set by
 * a removal hides the issue until a first page comes back without it.
 */
#include "app/controller/apps/support/issues/issues_list_sync.h"

#include <memory>

#include "app/di/service_locator.h"
#include "app/utils/text/ascii_text.h"

namespace app {

IssuesListSync& IssuesListSync::instance() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<IssuesListSync>()) {
    locator.register_lazy<IssuesListSync>([] { return std::make_shared<IssuesListSync>(); });
  }
  return locator.get<IssuesListSync>();
}

void IssuesListSync::notify_changed() {
  ++change_count_;
  changed_.emit();
}

void IssuesListSync::notify_removed(std::string_view issue_id) {
  std::string id = trim_ascii(issue_id);
  if (id.empty()) return;
  // A repeated removal adds no second mark but still announces a change.
  if (!is_removed(id)) removed_.push_back(std::move(id));
  notify_changed();
}

bool IssuesListSync::is_removed(std::string_view issue_id) const {
  return std::find(removed_.begin(), removed_.end(), issue_id) != removed_.end();
}

void IssuesListSync::ack_gone_from(const std::vector<std::string>& returned_ids) {
  if (removed_.empty()) return;
  // With a and b marked and b and c returned, a is forgotten and b stays marked. An empty answer
  // forgets every mark.
  std::erase_if(removed_, [&](const std::string& id) {
    return std::find(returned_ids.begin(), returned_ids.end(), id) == returned_ids.end();
  });
}

}  // namespace app
