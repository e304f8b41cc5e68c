// The user's workspace list at "/app/workspace/list": the page header with
// the refresh button, the selection bar, the workspaces table in user mode
// and the floating button that offers joining by an invitation and creating
// a workspace. A click on a row enters that workspace. The administrators'
// list of all workspaces shares the page and the row dialogs.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/floating_action_menu.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/workspace/workspace_dialogs.h"
#include "app/view/apps/workspace/workspaces_table_box.h"

namespace app {

struct FrameContext;
class Layout;

// The floating menu: the main button opens two entries, join above create;
// using an entry closes the menu first. All are disabled while a create
// runs.
class WorkspacesFab : public FloatingActionMenu {
 public:
  WorkspacesFab(std::function<void()> create, std::function<void()> join);

  void set_submitting(bool submitting) { set_enabled(!submitting); }
  Gtk::Button& join_button() { return action_button(0); }
  Gtk::Button& create_button() { return action_button(1); }
};

// The page's side margin for a window width: 24 from 1200 on (the width
// taken to the nearest multiple of 20), else 12.
int workspace_page_margin(int window_width);

// The page inside the frame over one controller: the user's list or, in
// the admin mode, the administrators'.
class WorkspaceListPage : public Gtk::Box {
 public:
  WorkspaceListPage(WorkspaceListController& controller, WorkspaceRowActions actions,
                    ThemeCustomizer* customizer = nullptr, LocalStorage* storage = nullptr,
                    WorkspaceTableMode mode = WorkspaceTableMode::user);
  ~WorkspaceListPage() override;

  WorkspacesTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Button& selection_refresh_button() noexcept { return selection_refresh_; }
  MyText& selection_text() noexcept { return selection_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void update_toolbar();

  WorkspaceListController& controller_;
  int margin_ = 12;
  sigc::connection margin_later_;
  Glib::RefPtr<Gtk::EntryBuffer> search_ = Gtk::EntryBuffer::create();
  Gtk::Button refresh_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyText selection_;
  Gtk::Button selection_refresh_;
  std::unique_ptr<WorkspacesTableBox> table_box_;
  sigc::connection updates_;
};

// What both list screens do with a row: the block, restore and delete
// confirmations (blocking after the refund statement) and the workspace
// card. The screen's controller is registered under `tag`.
class WorkspaceRowFlows {
 public:
  WorkspaceRowFlows(Gtk::Widget& host, FrameContext& frame, WorkspaceListController& controller,
                    std::string tag);
  ~WorkspaceRowFlows();

  WorkspaceRowActions actions();
  // Starts, in this scope, a reason dialog whose submit runs `operation` on
  // the controller.
  void start_reason_flow(Workspace workspace, WorkspaceTextDialogTexts texts,
                         Work<bool> (WorkspaceListController::*operation)(Workspace, std::string));
  UiScope& scope() { return scope_; }

 private:
  // The flows run in this scope only, started by the row's actions.
  Task<void> block_flow(Workspace workspace);
  Task<void> unblock_flow(Workspace workspace);
  Task<void> delete_flow(Workspace workspace);
  // A reason dialog whose submit runs `operation` on the controller.
  Task<void> reason_flow(Workspace workspace, WorkspaceTextDialogTexts texts,
                         Work<bool> (WorkspaceListController::*operation)(Workspace, std::string));

  Gtk::Widget& host_;
  FrameContext& frame_;
  WorkspaceListController& controller_;
  std::string tag_;
  UiScope scope_;  // last: dies first
};

class WorkspaceListScreen : public Gtk::Box {
 public:
  explicit WorkspaceListScreen(FrameContext& frame);
  ~WorkspaceListScreen() override;

  WorkspaceListController& controller() noexcept { return controller_; }
  WorkspaceListPage& page() noexcept { return *page_; }
  WorkspacesFab& fab() noexcept { return *fab_; }

  // The floating menu's and the rows' actions.
  void show_join_dialog();
  void show_create_dialog();

 private:
  FrameContext& frame_;
  WorkspaceListController& controller_;
  WorkspaceRowFlows flows_;
  std::unique_ptr<WorkspaceListPage> page_;
  std::unique_ptr<WorkspacesFab> fab_;
  std::unique_ptr<Layout> layout_;
  sigc::connection fab_updates_;
};

// The administrators' list of all workspaces at "/app/admin/workspace_list":
// no entering; a click on a row opens its card; the rows also switch the
// workspace's activity with a reason.
class AdminWorkspaceListScreen : public Gtk::Box {
 public:
  explicit AdminWorkspaceListScreen(FrameContext& frame);
  ~AdminWorkspaceListScreen() override;

  WorkspaceListController& controller() noexcept { return controller_; }
  WorkspaceListPage& page() noexcept { return *page_; }

 private:
  WorkspaceListController& controller_;
  WorkspaceRowFlows flows_;
  std::unique_ptr<WorkspaceListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
