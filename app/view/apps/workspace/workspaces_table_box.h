// WorkspacesTableBox: the grid of workspaces of both lists, on the generic
// table in its server-fed mode. It fetches the controller's pages as the
// user scrolls, shows the status codes as chips and the row actions of its
// mode, forwards checks to the controller's selection, searches 320 ms
// after the last keystroke and turns a click on an ordinary cell into
// entering the workspace (user) or opening its card (admin).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/clock.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/widgets/generic_table/generic_table.h"

namespace app {

enum class WorkspaceTableMode { user, admin };

// The row actions; an absent one shows no button.
struct WorkspaceRowActions {
  std::function<void(const Workspace&)> enter;  // user mode
  std::function<void(const Workspace&)> edit;
  std::function<void(const Workspace&)> block;
  std::function<void(const Workspace&)> unblock;
  std::function<void(const Workspace&)> remove;
  std::function<void(const Workspace&)> billing_block;     // admin mode
  std::function<void(const Workspace&)> billing_activate;  // admin mode
};

// The chip of one status code: its label key and colour.
struct WorkspaceStatusLook {
  std::string label;  // translated, or the code itself
  TableColor color;
};
WorkspaceStatusLook workspace_status_look(std::string_view code);

// The row of the grid for one workspace.
TableRow workspace_table_row(const WorkspaceListController& controller, const WorkspaceDetail& detail);

class WorkspacesTableBox : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "workspace_list_table_v1";
  static constexpr std::chrono::milliseconds kSearchDelay{320};

  WorkspacesTableBox(WorkspaceListController& controller, double height,
                     Glib::RefPtr<Gtk::EntryBuffer> search, WorkspaceTableMode mode,
                     WorkspaceRowActions actions, ThemeCustomizer* customizer = nullptr,
                     LocalStorage* storage = nullptr, Clock& clock = Clock::system());
  ~WorkspacesTableBox() override;

  // The controller's table region changed.
  void rebuild();
  GenericTable& table() noexcept { return *table_; }
  std::string counter_text() const { return counter_.get_text(); }

 private:
  static Task<TableFetchPage> fetch(WorkspacesTableBox* self, TableFetchRequest request);
  static Task<void> search_later(WorkspacesTableBox* self, std::string text);
  std::vector<TableColumn> columns();
  TableButtons buttons_for(const std::string& id) const;
  void on_button(const std::string& id, std::string_view action);
  void on_filter_changed(const std::string& text);
  void on_row_checked(const TableRowCheckEvent& event);
  void on_cell(const TableActiveCellEvent& event);
  void sync_rows();
  void update_counter();

  WorkspaceListController& controller_;
  double height_;
  Glib::RefPtr<Gtk::EntryBuffer> search_;
  WorkspaceTableMode mode_;
  WorkspaceRowActions actions_;
  ThemeCustomizer* customizer_;
  Clock& clock_;
  std::optional<ThemeMode> seen_mode_;
  TableGrid* grid_ = nullptr;
  Gtk::Label counter_;
  std::unique_ptr<GenericTable> table_;
  sigc::connection scroll_listener_;
  sigc::connection grid_listener_;
  sigc::connection after_frame_;
  UiScope search_scope_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
