/*
 * Feeds each count through show_count, once at construction and then on the service's signal, so
 * text, tooltip and visibility change together.
 */
#include "app/view/apps/support/issues/issue_count_badge.h"

#include "app/helpers/widgets/kit_css.h"

namespace app {

std::string issue_count_badge_text(int count) {
  return count > 99 ? std::string("99+") : std::to_string(count);
}

IssueCountBadge::IssueCountBadge(AdminIssuesBadgeService& service) {
  add(label_);
  set_widget_css(*this, "background-color: #DC3545; border-radius: 9px; padding: 0 5px; min-height: 18px;");
  set_widget_css(label_, "color: #FFFFFF; font-size: 11px; font-weight: 600;");
  label_.show();
  // Keeps a show_all() on a surrounding container from revealing the pill while the count is 0.
  set_no_show_all(true);
  follow_ = service.signal_count_changed().connect([this](int count) { show_count(count); });
  show_count(service.count());
}

IssueCountBadge::~IssueCountBadge() {
  follow_.disconnect();
}

void IssueCountBadge::show_count(int count) {
  label_.set_text(issue_count_badge_text(count));
  // The tooltip keeps the exact number: 150 reads "99+" here.
  set_tooltip_text(std::to_string(count));
  set_visible(count > 0);
}

}  // namespace app
