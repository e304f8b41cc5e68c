// The administrators' open-issue count on the issues entry of the left menu:
// a small red pill with the number, hidden while the number is 0. It follows
// the badge service for as long as it lives.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"

namespace app {

class IssueCountBadge : public Gtk::EventBox {
 public:
  explicit IssueCountBadge(AdminIssuesBadgeService& service);
  ~IssueCountBadge() override;

  const Gtk::Label& label() const { return label_; }

 private:
  void show_count(int count);

  Gtk::Label label_;
  sigc::connection follow_;
};

// "99+" above 99, else the number.
std::string issue_count_badge_text(int count);

}  // namespace app
