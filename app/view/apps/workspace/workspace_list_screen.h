// The user's workspace list at "/app/workspace/list": the page header with
// the refresh button, the selection bar, the workspaces table in user mode
// and the floating button that offers joining by an invitation and creating
// a workspace. A click on a row enters that workspace.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <memory>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/workspace/workspaces_table_box.h"

namespace app {

struct FrameContext;
class Layout;

// The management card of a workspace of either list: registered in the
// service locator by the views that build it. It opens over `context` for
// the list's controller and completes when the card closes (the list then
// reloads). While none is registered the lists offer no manage action.
struct WorkspaceCardHook {
  std::function<Task<void>(Gtk::Widget& context, WorkspaceListController& controller, WorkspaceDetail row)>
      open;
};

// The floating menu: the main button opens two entries, join above create;
// using an entry closes the menu first. All are disabled while a create
// runs.
class WorkspacesFab : public Gtk::Box {
 public:
  WorkspacesFab(std::function<void()> create, std::function<void()> join);

  void set_submitting(bool submitting);
  void toggle();
  bool open() const noexcept { return open_; }
  Gtk::Button& main_button() noexcept { return main_; }
  Gtk::Button& join_button() noexcept { return join_button_; }
  Gtk::Button& create_button() noexcept { return create_button_; }

 private:
  Gtk::Box* mini(Gtk::Button& button, const char* icon, const char* label_key, std::function<void()> action);
  void run(const std::function<void()>& action);
  void refresh();

  std::function<void()> create_;
  std::function<void()> join_;
  bool open_ = false;
  bool submitting_ = false;
  Gtk::Revealer entries_;
  Gtk::Box entries_box_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button join_button_;
  Gtk::Button create_button_;
  Gtk::Button main_;
};

// The page's side margin for a window width: 24 from 1200 on (the width
// taken to the nearest multiple of 20), else 12.
int workspace_page_margin(int window_width);

// The page inside the frame over one controller.
class WorkspaceListPage : public Gtk::Box {
 public:
  WorkspaceListPage(WorkspaceListController& controller, WorkspaceRowActions actions,
                    ThemeCustomizer* customizer = nullptr, LocalStorage* storage = nullptr);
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
  WorkspaceRowActions row_actions();
  Task<void> block_flow(Workspace workspace);
  Task<void> unblock_flow(Workspace workspace);
  Task<void> delete_flow(Workspace workspace);
  Task<void> card_flow(Workspace workspace);
  Task<void> open_dialog(Task<void> dialog);

  FrameContext& frame_;
  WorkspaceListController& controller_;
  std::unique_ptr<WorkspaceListPage> page_;
  std::unique_ptr<WorkspacesFab> fab_;
  std::unique_ptr<Layout> layout_;
  sigc::connection fab_updates_;
  UiScope scope_;  // last: dies first
};

// Whether the statement of `preview` lets the action go on, and whether it
// was accepted: no preview stops; one that needs no statement goes on
// unaccepted; otherwise the user is asked.
struct RefundStatementAnswer {
  bool accepted = false;
  bool proceed = false;
};
Task<RefundStatementAnswer> confirm_refund_statement(Gtk::Widget& context,
                                                     std::optional<RefundStatementPreview> preview);

}  // namespace app
