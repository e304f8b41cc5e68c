// The support-issue list screens: "/app/issues/mine" (the user's own issues,
// with a floating button that reports a new problem) and "/app/admin/issues"
// (every user's issues, with the bulk actions). One page serves both: the
// header with the count badge and the refresh button, the bulk bar, the
// status filter and the issues table. Clicking a row opens the issue card.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entrybuffer.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/controller/apps/support/issues/issue_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/widgets/admin/controller_fed_table_box.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FrameContext;
class InboxCountBadgeHost;
class Layout;

// The page inside the frame over one controller; its table is the shared
// controller-fed table box.
class IssueListPage : public Gtk::Box {
 public:
  static constexpr const char* kAdminTableId = "admin_issues_table_v3";
  static constexpr const char* kMineTableId = "my_issues_table_v2";

  struct Actions {
    std::function<void(UserIssue)> open;
    std::function<void()> resolve, comment, reopen, purge, remove;
  };

  IssueListPage(IssueListController& controller, Actions actions, ObservableValue<std::int64_t>& count,
                ThemeCustomizer* customizer = nullptr, LocalStorage* storage = nullptr);
  ~IssueListPage() override;

  ControllerFedTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  // None in user mode, or for a tooltip key the viewer is not shown.
  Gtk::Button* bulk_button(const std::string& tooltip_key);
  Gtk::CheckButton& status_box(std::size_t index) { return *status_boxes_.at(index); }
  MyText& selection_text() noexcept { return selection_; }
  void update_toolbar();

 private:
  void add_bulk(const char* key, const char* icon, std::function<void()> run);

  IssueListController& controller_;
  Actions actions_;
  Glib::RefPtr<Gtk::EntryBuffer> search_ = Gtk::EntryBuffer::create();
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::unique_ptr<InboxCountBadgeHost> badge_;
  Gtk::Button refresh_;
  Gtk::Box bulk_bar_{Gtk::ORIENTATION_HORIZONTAL, 4};
  MyText selection_;
  std::vector<std::pair<std::string, std::unique_ptr<Gtk::Button>>> bulk_;
  Gtk::Box filter_row_{Gtk::ORIENTATION_HORIZONTAL, 16};
  std::vector<std::unique_ptr<Gtk::CheckButton>> status_boxes_;
  bool syncing_ = false;
  std::unique_ptr<ControllerFedTableBox> table_box_;
  sigc::connection updates_;
};

// The screen of both routes: the controller (registered under its tag while
// the screen lives), the page in the frame and, for users, the floating
// button.
class IssueListScreen : public Gtk::Box {
 public:
  IssueListScreen(FrameContext& frame, bool admin_mode);
  ~IssueListScreen() override;

  IssueListController& controller() noexcept { return controller_; }
  IssueListPage& page() noexcept { return *page_; }
  // None in administrator mode.
  Gtk::Button* create_button() noexcept { return create_.get(); }

 private:
  void open(UserIssue issue);
  Task<void> open_card(UserIssue issue);
  Task<void> resolve_selected();
  Task<void> comment_selected();
  Task<void> unresolve_selected();
  Task<void> purge_selected();
  Task<void> delete_selected();

  const bool admin_mode_;
  IssueListController& controller_;
  ObservableValue<std::int64_t> admin_count_{0};
  sigc::connection admin_count_follow_;
  std::unique_ptr<IssueListPage> page_;
  std::unique_ptr<Gtk::Button> create_;
  std::unique_ptr<Layout> layout_;
  UiScope scope_;  // last: dies first
};

class MyIssuesScreen : public IssueListScreen {
 public:
  explicit MyIssuesScreen(FrameContext& frame) : IssueListScreen(frame, false) {}
};

class AdminIssuesScreen : public IssueListScreen {
 public:
  explicit AdminIssuesScreen(FrameContext& frame) : IssueListScreen(frame, true) {}
};

}  // namespace app
