/*
 * Feeds a generic table with workspaces from the controller and turns table events back into
 * controller calls or row callbacks. rebuild() hands the table a fresh set of parameters whose
 * callbacks lead to the handlers below; the table then asks fetch() for pages and reports its grid
 * through on_loaded. Until that happens grid_ is null, so code that uses it checks first.
 * workspace_table_row() builds the rows both for fetched pages and for sync_rows(), which refills
 * the grid from what the controller already holds. Handlers keep no workspace of their own: they
 * read an id from the row and look it up again.
 */
#include "app/view/apps/workspace/workspaces_table_box.h"

#include <glibmm/main.h>

#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/generic_table/table_paging.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {
namespace {

constexpr TableColor kBlue = TableColor::hex(0x1E88E5);
constexpr TableColor kRed = TableColor::hex(0xDC3545);
constexpr TableColor kGreen700 = TableColor::hex(0x388E3C);
constexpr TableColor kOrange700 = TableColor::hex(0xF57C00);
// Shared by the table's layout and the counter's rows-in-view calculation; the two must use the
// same height or the counter drifts from what is on screen.
constexpr int kRowHeight = 48;

// The order is a contract with workspace_table_row(), which fills its cells by position. A field
// added here needs its value at the same place there.
const std::vector<std::string>& field_names() {
  static const std::vector<std::string> names{"check",      "name",        "description",  "status",
                                              "action",     "owner_email", "tariff",       "tariff_expires",
                                              "plan_price", "max_members", "member_count", "created_at"};
  return names;
}

TableIconButton icon_button(const char* id, const char* icon, const char* tooltip_key, TableColor color) {
  return TableIconButton{id, icon, tr(TrKey(tooltip_key)), color, true};
}

}  // namespace

// An unknown code is not an error: it becomes a grey chip that shows the code itself, so a new
// status stays visible without a translation.
WorkspaceStatusLook workspace_status_look(std::string_view code) {
  if (code == "active") return {tr("workspace_status_active"), TableColor::hex(0x43A047)};
  if (code == "adm_block") return {tr("workspace_status_adm_block"), TableColor::hex(0xE53935)};
  if (code == "fin_block") return {tr("workspace_status_fin_block"), TableColor::hex(0xF57C00)};
  if (code == "deleted") return {tr("workspace_status_deleted"), TableColor::hex(0xC62828)};
  return {std::string(code), TableColor::hex(0x757575)};
}

TableRow workspace_table_row(const WorkspaceListController& controller, const WorkspaceDetail& detail) {
  // Built once and shared by the rows of later calls, as the field list never changes.
  static const auto fields = TableFields::make(field_names());
  WorkspaceRowCells c = workspace_row_cells(detail, controller.public_number(detail.workspace.id));
  // Twelve values, matched to field_names() by position. The leading empty string stands for the
  // check column, whose state is set through row.checked below.
  TableRow row(fields, std::vector<std::optional<std::string>>{
                           "", c.name, c.description, c.status, c.action, c.owner_email, c.tariff,
                           c.tariff_expires, c.plan_price, c.max_members, c.member_count, c.created_at});
  // on_cell() finds the workspace by this key, while the buttons and the check handler read the id
  // from the "action" cell.
  row.key = detail.workspace.id;
  row.checked = controller.is_selected(detail.workspace.id);
  return row;
}

WorkspacesTableBox::WorkspacesTableBox(WorkspaceListController& controller, double height,
                                       Glib::RefPtr<Gtk::EntryBuffer> search, WorkspaceTableMode mode,
                                       WorkspaceRowActions actions, ThemeCustomizer* customizer,
                                       LocalStorage* storage, Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      height_(height),
      search_(std::move(search)),
      mode_(mode),
      actions_(std::move(actions)),
      customizer_(customizer),
      clock_(clock) {
  // Storage is optional. The table has to exist before rebuild(), which calls update() on it.
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  counter_.set_text("0 / 0");
  set_widget_css(counter_, "font-size: 12px; font-weight: 600; opacity: 0.6;");
  counter_.set_margin_start(8);
  counter_.set_margin_end(8);
  counter_.show();
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

// The three handlers capture this, and a sigc::connection does not disconnect when it is
// destroyed, so a late signal or idle call would reach a dead object without these lines.
WorkspacesTableBox::~WorkspacesTableBox() {
  scroll_listener_.disconnect();
  grid_listener_.disconnect();
  after_frame_.disconnect();
}

std::vector<TableColumn> WorkspacesTableBox::columns() {
  std::vector<TableColumn> out;
  out.push_back(TableColumn::check_column());
  out.push_back(table_text_column("name", "workspace_name", 200, 140));
  out.push_back(table_text_column("description", "workspace_description", 240, 140));
  TableColumn status = table_text_column("status", "workspace_status", 160, 100);
  status.renderer = ChipsCell{[](const TableCellContext& c) -> std::optional<std::vector<TableChip>> {
    std::vector<TableChip> chips;
    const std::string_view text = c.row.text("status");
    // One cell may hold several codes separated by commas, and empty pieces give no chip. For
    // "active,,deleted" the ends found are 6, 7 and 15: the first and last give chips, the second
    // equals its start and is skipped, then at becomes 16 and the loop ends.
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(',', at);
      if (end == std::string_view::npos) end = text.size();
      if (end > at) {
        WorkspaceStatusLook look = workspace_status_look(text.substr(at, end - at));
        chips.push_back(TableChip{std::move(look.label), look.color});
      }
      at = end + 1;
    }
    return chips;
  }};
  out.push_back(std::move(status));
  const double action_width = mode_ == WorkspaceTableMode::user ? 190 : 220;
  TableColumn action = table_text_column("action", "action", action_width, action_width);
  // The cell's text is the workspace id, not something to display; the buttons are worked out from
  // the controller's current state when the cell is rendered.
  action.renderer = ButtonsCell{[this](const TableCellContext& c) -> std::optional<TableButtons> {
    return buttons_for(std::string(c.row.text("action")));
  }};
  action.on_action = [this](const TableCellContext& c, std::string_view id) {
    on_button(std::string(c.row.text("action")), id);
  };
  out.push_back(std::move(action));
  out.push_back(table_text_column("owner_email", "workspace_owner_email", 180, 130));
  out.push_back(table_text_column("tariff", "workspace_tariff", 130, 100));
  out.push_back(table_text_column("tariff_expires", "workspace_tariff_expires", 130, 100));
  out.push_back(table_text_column("plan_price", "workspace_plan_price", 110, 90));
  out.push_back(table_text_column("max_members", "workspace_max_members", 110, 90));
  out.push_back(table_text_column("member_count", "workspace_member_count", 110, 90));
  out.push_back(table_text_column("created_at", "workspace_created_at", 150, 120));
  return out;
}

// Decides the buttons from the mode, the workspace's flags and which callbacks were supplied. An
// id the controller no longer knows gives no buttons, and a busy workspace gives just the busy
// mark, so no second action can be started from its row.
TableButtons WorkspacesTableBox::buttons_for(const std::string& id) const {
  TableButtons out;
  const WorkspaceDetail* detail = controller_.find_detail(id);
  if (!detail) return out;
  if (controller_.is_busy(id)) {
    out.busy = true;
    return out;
  }
  const Workspace& w = detail->workspace;
  if (mode_ == WorkspaceTableMode::user) {
    if (actions_.enter)
      out.buttons.push_back(icon_button("enter", "go-next-symbolic", "workspace_connect", kBlue));
    if (actions_.edit && controller_.can_edit(*detail))
      out.buttons.push_back(icon_button("edit", "document-edit-symbolic", "workspace_edit_title", kBlue));
    // Blocking, unblocking and deleting are for the owner in this mode. An owner whose workspace
    // has is_delete set is offered "unblock" and "delete" but not "block"; a member who is not the
    // owner gets at most "enter" and "edit".
    const bool owner = controller_.is_owner(w);
    if (owner && w.is_delete && actions_.unblock)
      out.buttons.push_back(
          icon_button("unblock", "edit-undo-symbolic", "workspace_unblock_title", kGreen700));
    if (owner && !w.is_delete && actions_.block)
      out.buttons.push_back(
          icon_button("block", "action-unavailable-symbolic", "workspace_block_title", kOrange700));
    if (owner && actions_.remove)
      out.buttons.push_back(icon_button("delete", "user-trash-symbolic", "workspace_delete_title", kRed));
    return out;
  }
  // Admin mode asks neither is_owner() nor can_edit(). The is_active and is_delete flags are
  // tested independently, so each pair of opposite buttons contributes at most one, and a row has
  // up to four.
  if (actions_.edit)
    out.buttons.push_back(icon_button("edit", "document-edit-symbolic", "workspace_edit_title", kBlue));
  if (w.is_active && actions_.billing_block)
    out.buttons.push_back(icon_button("billing_block", "changes-prevent-symbolic",
                                      "workspace_billing_block_title", kOrange700));
  if (!w.is_active && actions_.billing_activate)
    out.buttons.push_back(icon_button("billing_activate", "changes-allow-symbolic",
                                      "workspace_billing_activate_title", kGreen700));
  if (w.is_delete && actions_.unblock)
    out.buttons.push_back(icon_button("unblock", "edit-undo-symbolic", "workspace_unblock_title", kGreen700));
  if (!w.is_delete && actions_.block)
    out.buttons.push_back(
        icon_button("block", "action-unavailable-symbolic", "workspace_block_title", kOrange700));
  if (actions_.remove)
    out.buttons.push_back(icon_button("delete", "user-trash-symbolic", "workspace_delete_title", kRed));
  return out;
}

void WorkspacesTableBox::on_button(const std::string& id, std::string_view action) {
  const WorkspaceDetail* detail = controller_.find_detail(id);
  if (!detail) return;
  // Copied before the callback runs, so that the callback may change the controller's list without
  // pulling the workspace from under itself.
  const Workspace workspace = detail->workspace;
  // The ids match those given in buttons_for(). An unknown id leaves run null and an absent
  // callback is an empty function; both end in doing nothing.
  const std::function<void(const Workspace&)>* run = nullptr;
  if (action == "enter") run = &actions_.enter;
  if (action == "edit") run = &actions_.edit;
  if (action == "block") run = &actions_.block;
  if (action == "unblock") run = &actions_.unblock;
  if (action == "delete") run = &actions_.remove;
  if (action == "billing_block") run = &actions_.billing_block;
  if (action == "billing_activate") run = &actions_.billing_activate;
  if (run && *run) (*run)(workspace);
}

void WorkspacesTableBox::rebuild() {
  if (customizer_) {
    const ThemeMode mode = customizer_->theme();
    // The first call merely records the theme, as seen_mode_ is still empty and there is nothing
    // to compare it with.
    if (seen_mode_ && *seen_mode_ != mode && !after_frame_.connected()) {
      after_frame_ = Glib::signal_idle().connect([this] {
        sync_rows();
        return false;
      });
    }
    seen_mode_ = mode;
  }

  GenericTableParams p;
  p.table_id = kTableId;
  p.columns = columns();
  p.is_busy = controller_.has_busy();
  p.filter_hint = tr("filter");
  p.empty_text = tr("no_data");
  p.height = height_;
  p.filter_buffer = search_;
  p.on_filter_changed = [this](const std::string& text) { on_filter_changed(text); };
  p.show_toolbar = true;
  p.show_refresh_button = false;
  p.row_height = kRowHeight;
  p.filter_suffix = &counter_;
  p.checked_rows_first = true;
  p.check_reset_token = controller_.selection_version();
  p.infinite_scroll = InfiniteScrollSource{[this](TableFetchRequest r) { return fetch(this, std::move(r)); }};
  // The grid may be reported more than once, so the listeners of the previous one are dropped
  // first; otherwise the counter would be updated from both. A grid without a vertical scroll gets
  // just the row listener.
  p.on_loaded = [this](TableGrid& grid) {
    grid_ = &grid;
    scroll_listener_.disconnect();
    grid_listener_.disconnect();
    if (VerticalScroll* scroll = grid.vertical_scroll())
      scroll_listener_ = scroll->signal_changed().connect([this] { update_counter(); });
    grid_listener_ = grid.signal_changed().connect([this] { update_counter(); });
  };
  p.on_row_checked = [this](const TableRowCheckEvent& e) { on_row_checked(e); };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { on_cell(e); };
  table_->update(std::move(p));

  if (grid_) {
    // A reload takes precedence: the grid is made to ask again, so refilling it from the
    // controller's present rows would be wasted. The request is taken before the event is posted,
    // so the next rebuild does not repeat it.
    if (controller_.reload_requested()) {
      controller_.take_reload_requested();
      grid_->post_filter_event();
    } else if (controller_.take_rows_changed()) {
      sync_rows();
    }
  }
  update_counter();
}

// Loads one page for the table. A request without a last row means the first page, and that is
// what the flag passed to the controller says. Failures do not leave this coroutine: they become a
// tooltip and an empty final page.
Task<TableFetchPage> WorkspacesTableBox::fetch(WorkspacesTableBox* self, TableFetchRequest request) {
  TableFetchPage page;
  std::exception_ptr failure;
  try {
    auto call = self->controller_.fetch_page_for_scroll(!request.last_row.has_value());
    WorkspaceListController::ScrollPage answer = co_await std::move(call);
    for (const auto& detail : answer.items)
      page.rows.push_back(workspace_table_row(self->controller_, detail));
    page.is_last = answer.is_last;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<AppTooltipNotifier>())
      l.get<AppTooltipNotifier>().show_error_from_exception(failure, "root.workspace_list.failed");
    // The failure may come while rows are being built, so a half-filled page is dropped. Marking
    // it as last tells the table that there is nothing further to request.
    page.rows.clear();
    page.is_last = true;
  }
  // The rows reach the grid after co_return, so counting now would miss them. The update waits for
  // the idle loop, and returning false there makes it run once.
  if (!self->after_frame_.connected()) {
    self->after_frame_ = Glib::signal_idle().connect([self] {
      self->update_counter();
      return false;
    });
  }
  co_return page;
}

void WorkspacesTableBox::on_filter_changed(const std::string& text) {
  // Each change drops the waiting search and starts the delay again. With changes at 0 ms and 200
  // ms, the first search never runs and the second runs at about 520 ms.
  search_scope_.cancel_all();
  search_scope_.spawn(search_later(this, text));
}

// The text is taken by value because the coroutine outlives the caller's string.
Task<void> WorkspacesTableBox::search_later(WorkspacesTableBox* self, std::string text) {
  co_await sleep_for(self->clock_, kSearchDelay);
  // The controller's query must be replaced before the grid is told to ask again, or the new
  // request would use the old text. Without a grid the query is still stored.
  self->controller_.reset_search_state(text::trim(text));
  if (self->grid_) self->grid_->post_filter_event();
}

void WorkspacesTableBox::on_row_checked(const TableRowCheckEvent& event) {
  // The header check box concerns the whole list, so it goes to the controller as one call instead
  // of row by row.
  if (event.kind == TableRowCheckEvent::Kind::all) {
    if (event.checked) {
      controller_.start_select_all();
    } else {
      controller_.deselect_all_filtered();
    }
    return;
  }
  if (!event.row) return;
  const std::string id(event.row->text("action"));
  if (id.empty()) return;
  controller_.set_workspace_selected(id, event.checked);
}

void WorkspacesTableBox::on_cell(const TableActiveCellEvent& event) {
  // These two columns have handlers of their own; without this test, ticking a row or pressing a
  // button could also open the workspace.
  if (event.field == kTableCheckField || event.field == "action") return;
  const TableGrid& grid = table_->model().grid();
  // The index and the key come from the event and the grid's present state, so a row that has gone
  // or has no key is ignored.
  if (event.row_index >= grid.row_count()) return;
  const std::optional<std::string>& key = grid.row(event.row_index).key;
  if (!key || key->empty()) return;
  const WorkspaceDetail* detail = controller_.find_detail(*key);
  if (!detail) return;
  const Workspace workspace = detail->workspace;
  // Each mode has one callback here, with no fallback: a user table without "enter" does nothing
  // even if "edit" is supplied.
  if (mode_ == WorkspaceTableMode::user) {
    if (actions_.enter) actions_.enter(workspace);
  } else if (actions_.edit) {
    actions_.edit(workspace);
  }
}

// Replaces the grid's rows with the controller's visible workspaces, without a fetch. When there
// are none, nothing is appended to announce the change, so the listeners are notified by hand.
void WorkspacesTableBox::sync_rows() {
  if (!grid_) return;
  grid_->remove_all_rows(false);
  std::vector<TableRow> rows;
  for (const auto& detail : controller_.visible_workspaces())
    rows.push_back(workspace_table_row(controller_, detail));
  if (rows.empty()) {
    grid_->notify_listeners();
  } else {
    grid_->append_rows(std::move(rows));
  }
  update_counter();
}

// Shows the rows in view against the controller's total, not the number loaded. Before the grid
// arrives the text is "0 / " and the total; a missing scroll is passed on as an unknown position.
void WorkspacesTableBox::update_counter() {
  std::size_t shown = 0;
  if (grid_) {
    const VerticalScroll* scroll = grid_->vertical_scroll();
    shown = table_rows_in_view(grid_->row_count(), scroll ? scroll->position() : std::nullopt, kRowHeight);
  }
  counter_.set_text(std::to_string(shown) + " / " + std::to_string(controller_.total()));
}

}  // namespace app
