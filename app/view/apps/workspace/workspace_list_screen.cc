/*
 * Assembles the two workspace list screens, plain and admin, around one shared page made of a
 * header, a selection toolbar and the table. A screen gets its controller from the frame's
 * registry, takes row actions from WorkspaceRowFlows, adds its own and passes them to the page.
 * From then on the controller's update signal names the regions to refresh. Row actions start
 * coroutines in the flows' scope that open a dialog and hand the confirmed work to the controller.
 * The screens' destructors cancel these coroutines before the widgets are taken down.
 */
#include "app/view/apps/workspace/workspace_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/page_gap.h"
#include "app/view/apps/workspace/workspace_card_flows.h"
#include "app/view/apps/workspace/workspace_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
// --- WorkspacesFab -------------------------------------------------------------

WorkspacesFab::WorkspacesFab(std::function<void()> create, std::function<void()> join)
    : FloatingActionMenu("workspace_main_fab", UiText::key("workspace_fab_create"),
                         {{.icon = "go-next-symbolic",
                           .label_key = "workspace_fab_join",
                           .name = "workspace_fab_join",
                           .run = std::move(join),
                           .begin = 0.2,
                           .end = 1.0},
                          {.icon = "document-edit-symbolic",
                           .label_key = "workspace_fab_create",
                           .name = "workspace_fab_create",
                           .run = std::move(create),
                           .begin = 0.0,
                           .end = 0.6}}) {}

// --- WorkspaceListPage -----------------------------------------------------------

WorkspaceListPage::WorkspaceListPage(WorkspaceListController& controller, WorkspaceRowActions actions,
                                     ThemeCustomizer* customizer, LocalStorage* storage,
                                     WorkspaceTableMode mode)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24), controller_(controller) {
  // The side margins of 12 are a starting value; on_size_allocate replaces them with one that
  // follows the window's width.
  set_margin_start(12);
  set_margin_end(12);
  set_margin_bottom(10);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] { controller_.start_load(); });
  const char* title = mode == WorkspaceTableMode::admin ? "admin_workspaces" : "workspace_list";
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key(title), &refresh_), Gtk::PACK_SHRINK);

  selection_refresh_.set_image_from_icon_name("view-refresh-symbolic");
  selection_refresh_.set_relief(Gtk::RELIEF_NONE);
  selection_refresh_.set_tooltip_text(tr("refresh"));
  selection_refresh_.signal_clicked().connect([this] { controller_.start_load(); });
  toolbar_.pack_start(selection_, Gtk::PACK_SHRINK);
  toolbar_.pack_start(selection_refresh_, Gtk::PACK_SHRINK);
  pack_start(toolbar_, Gtk::PACK_SHRINK);

  table_box_ = std::make_unique<WorkspacesTableBox>(controller_, 600, search_, mode, std::move(actions),
                                                    customizer, storage);
  pack_start(*table_box_, Gtk::PACK_EXPAND_WIDGET);

  // Connected after the table box is made, because the handler uses it. One update may name both
  // regions, so they are tested separately.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WorkspaceListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, WorkspaceListController::kTableRegion)) table_box_->rebuild();
  });
  // The signal tells of changes, so the first state has to be set by hand.
  update_toolbar();
  show_all();
}

// Both callbacks capture this page. The controller belongs to the registry and the idle callback
// to the main loop, so either could otherwise call into the page after its end.
WorkspaceListPage::~WorkspaceListPage() {
  updates_.disconnect();
  margin_later_.disconnect();
}

int workspace_page_margin(int window_width) {
  return page_gap_for_width(window_width);
}

// The margin follows the width of the top-level window, not the page's own, and falls back to the
// allocated width when there is no top level.
void WorkspaceListPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  Gtk::Widget* window = get_toplevel();
  const int margin = workspace_page_margin(window ? window->get_allocated_width() : allocation.get_width());
  // Setting a margin leads to another allocation, and the comparison ends that circle once the
  // value has settled. While an idle callback is pending no second one is queued.
  if (margin == margin_ || margin_later_.connected()) return;
  // Not inside this allocation: after it.
  margin_later_ = Glib::signal_idle().connect([this] {
    // Worked out anew instead of captured: the window may have been resized since the callback was
    // queued, and those allocations relied on this one to pick up the latest width.
    margin_ = workspace_page_margin(get_toplevel() ? get_toplevel()->get_allocated_width() : 0);
    set_margin_start(margin_);
    set_margin_end(margin_);
    // False removes the idle source, so it runs once per request.
    return false;
  });
}

// The header's refresh is off while the controller loads or has busy work. The toolbar's refresh
// ignores loading but needs a selection: with 2 rows selected and nothing busy the label ends in
// "- 2" and the button is on; with 0 selected it is off.
void WorkspaceListPage::update_toolbar() {
  const bool busy = controller_.has_busy();
  refresh_.set_sensitive(!controller_.loading() && !busy);
  selection_.set_value(
      UiText::plain(tr("admin_selected") + " - " + std::to_string(controller_.selected_count())));
  const bool can = controller_.selected_count() > 0 && !busy;
  selection_refresh_.set_sensitive(can);
  set_widget_css(selection_refresh_, can ? "color: #43A047;" : "opacity: 0.24;");
}

// --- the row dialogs of both screens ------------------------------------------------

WorkspaceRowFlows::WorkspaceRowFlows(Gtk::Widget& host, FrameContext& frame,
                                     WorkspaceListController& controller, std::string tag)
    : host_(host),
      frame_(frame),
      controller_(controller),
      tag_(std::move(tag)),
      scope_([](std::exception_ptr) {}) {}

// The running flows use this object, its host widget and its controller, so they must not go on
// after it.
WorkspaceRowFlows::~WorkspaceRowFlows() {
  scope_.cancel_all();
}

// Fills in the actions that both screens share. The plain screen adds enter, and the admin screen
// adds the two billing actions. The scope was given an error handler that does nothing, so an
// exception that ends a flow is not reported from here.
WorkspaceRowActions WorkspaceRowFlows::actions() {
  WorkspaceRowActions actions;
  actions.edit = [this](const Workspace& w) { scope_.spawn(open_workspace_card(host_, controller_, w)); };
  // The row arrives by reference, but the flow takes its workspace by value and so keeps its own
  // copy while the dialog is open.
  actions.block = [this](const Workspace& w) { scope_.spawn(block_flow(w)); };
  actions.unblock = [this](const Workspace& w) { scope_.spawn(unblock_flow(w)); };
  actions.remove = [this](const Workspace& w) { scope_.spawn(delete_flow(w)); };
  return actions;
}

namespace {

// Runs after the user confirms a block: it asks for the refund statement first, then blocks.
// Declining the statement ends it with the confirm dialog still open.
Task<void> block_confirmed(Gtk::Widget* context, TrackedWorkspaces controller, Workspace workspace,
                           DialogCloser closer) {
  // The busy check turns away a confirm for a workspace that is already being worked on.
  if (!controller->get() || controller->get()->is_busy(workspace.id)) co_return;
  auto ask =
      ask_refund_statement(*context, controller, RefundStatementAction::workspace_delete, workspace.id);
  RefundStatementAnswer statement = co_await std::move(ask);
  // The controller may have gone while the statement was being asked, so it is looked up again
  // before it is used.
  if (!statement.proceed || !controller->get()) co_return;
  auto block = controller->get()->block_workspace(std::move(workspace), statement.accepted);
  const bool blocked = co_await std::move(block);
  // The confirm dialog closes on success; after a failed block it stays, and the user can confirm
  // again.
  if (blocked) closer.close();
}

// Shorter than block_confirmed: no refund statement is asked for, and the confirmed press goes
// straight to the hard delete.
Task<void> delete_confirmed(WorkspaceListController* controller, Workspace workspace, DialogCloser closer) {
  if (controller->is_busy(workspace.id)) co_return;
  auto remove = controller->hard_delete_workspace(std::move(workspace));
  const bool removed = co_await std::move(remove);
  if (removed) closer.close();
}

}  // namespace

Task<void> WorkspaceRowFlows::block_flow(Workspace workspace) {
  const std::string id = workspace.id;
  // The registry and tag_ point the dialog at this screen's controller: the tag is empty on the
  // plain screen and kAdminTag on the admin one, the same as in their find_or_put calls. The busy
  // test is bound to one id, so work on another row does not affect this dialog.
  auto dialog = show_reactive_delete_confirm_dialog<WorkspaceListController>(
      host_, frame_.registry, WorkspaceListController::kDialogsRegion,
      [id](WorkspaceListController& c) { return c.is_busy(id); },
      [this, workspace](WorkspaceListController& c, DialogCloser closer) {
        auto tracked = std::make_shared<Tracked<WorkspaceListController>>(&c);
        // The work is a task of its own in the flows' scope, not part of the dialog, while
        // block_flow itself waits just for the dialog. The workspace is copied into the task, so
        // it is still there for a second confirm after a failed one.
        scope_.spawn(block_confirmed(&host_, tracked, workspace, std::move(closer)));
      },
      UiText::key("workspace_block_title"), UiText::key("workspace_block_warning"),
      ReactiveDeleteConfirmOptions<WorkspaceListController>{.tag = tag_});
  co_await std::move(dialog);
}

// Built like block_flow, with the same region, tag and busy test, but with the permanent delete
// behind the confirm button.
Task<void> WorkspaceRowFlows::delete_flow(Workspace workspace) {
  const std::string id = workspace.id;
  auto dialog = show_reactive_delete_confirm_dialog<WorkspaceListController>(
      host_, frame_.registry, WorkspaceListController::kDialogsRegion,
      [id](WorkspaceListController& c) { return c.is_busy(id); },
      [this, workspace](WorkspaceListController& c, DialogCloser closer) {
        scope_.spawn(delete_confirmed(&c, workspace, std::move(closer)));
      },
      UiText::key("workspace_delete_title"), UiText::key("workspace_delete_warning"),
      ReactiveDeleteConfirmOptions<WorkspaceListController>{.tag = tag_});
  co_await std::move(dialog);
}

namespace {

// The operation is a member pointer, so that unblocking and the two billing actions can share one
// reason dialog. Its answer becomes the dialog's: true closes it, while false, also given when the
// controller is gone, keeps it open.
Task<bool> reason_with(TrackedWorkspaces controller, Workspace workspace, std::string reason,
                       Work<bool> (WorkspaceListController::*operation)(Workspace, std::string)) {
  if (!controller->get()) co_return false;
  auto run = (controller->get()->*operation)(std::move(workspace), std::move(reason));
  const bool done = co_await std::move(run);
  co_return done;
}

}  // namespace

// For callers that are not coroutines, such as the admin screen's row actions. The task belongs to
// the flows' scope and is cancelled with it.
void WorkspaceRowFlows::start_reason_flow(Workspace workspace, WorkspaceTextDialogTexts texts,
                                          Work<bool> (WorkspaceListController::*operation)(Workspace,
                                                                                           std::string)) {
  scope_.spawn(reason_flow(std::move(workspace), std::move(texts), operation));
}

Task<void> WorkspaceRowFlows::reason_flow(Workspace workspace, WorkspaceTextDialogTexts texts,
                                          Work<bool> (WorkspaceListController::*operation)(Workspace,
                                                                                           std::string)) {
  auto tracked = std::make_shared<Tracked<WorkspaceListController>>(&controller_);
  // The submit function keeps the workspace and passes on a copy, because it can run more than
  // once: a failed try leaves the dialog open with the reason still in it.
  auto dialog = show_workspace_text_dialog(
      host_, std::move(texts), [tracked, workspace, operation](std::string reason) {
        return reason_with(tracked, workspace, std::move(reason), operation);
      });
  co_await std::move(dialog);
}

Task<void> WorkspaceRowFlows::unblock_flow(Workspace workspace) {
  // Awaited here instead of spawned, since unblock_flow already runs as a task in the scope.
  auto run = reason_flow(std::move(workspace), workspace_unblock_texts(),
                         &WorkspaceListController::unblock_workspace);
  co_await std::move(run);
}

// --- WorkspaceListScreen ---------------------------------------------------------

WorkspaceListScreen::WorkspaceListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      frame_(frame),
      controller_(frame.registry.find_or_put<WorkspaceListController>([&frame] {
        WorkspaceListEnvironment env = workspace_list_environment();
        // The controller has no widget to place the notice over, so it gets the variant that looks
        // up the current page by itself.
        env.show_seat_limit = [] { return show_workspace_seat_limit_notice_in_window(); };
        return std::make_unique<WorkspaceListController>(frame.customizer.notifier(), std::move(env));
      })),
      flows_(*this, frame, controller_, {}) {
  auto& l = ServiceLocator::instance();
  // Storage is optional: when none is registered, the page gets a null pointer.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  WorkspaceRowActions actions = flows_.actions();
  actions.enter = [this](const Workspace& w) { controller_.start_connect(w); };
  page_ = std::make_unique<WorkspaceListPage>(controller_, std::move(actions), &frame.customizer, storage);
  fab_ = std::make_unique<WorkspacesFab>([this] { show_create_dialog(); }, [this] { show_join_dialog(); });
  // With the frame's own 16: 44 from the right, 56 from the bottom.
  fab_->set_margin_end(28);
  fab_->set_margin_bottom(40);
  // The registry may hand back a controller that already has a create running, so the button must
  // not wait for the next update to show it.
  fab_->set_submitting(controller_.create_submitting());
  fab_updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WorkspaceListController::kToolbarRegion))
      fab_->set_submitting(controller_.create_submitting());
  });
  // The layout is built over the page and the button, so both have to exist before it.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = fab_.get()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The order matters. The button's updates and the open flows stop first; then the layout goes
// before the button and the page it was built over. The controller stays with the registry.
WorkspaceListScreen::~WorkspaceListScreen() {
  fab_updates_.disconnect();
  flows_.scope().cancel_all();
  layout_.reset();
  fab_.reset();
  page_.reset();
}

void WorkspaceListScreen::show_join_dialog() {
  // Spawned in the flows' scope, so that the destructor cancels this dialog's task along with the
  // row flows.
  flows_.scope().spawn(show_workspace_join_dialog(*this, controller_));
}

void WorkspaceListScreen::show_create_dialog() {
  flows_.scope().spawn(show_workspace_create_dialog(*this, controller_));
}

// --- AdminWorkspaceListScreen -----------------------------------------------------

AdminWorkspaceListScreen::AdminWorkspaceListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<WorkspaceListController>(
          [&frame] {
            // The extra true and the tag set this controller apart from the plain screen's: both
            // have the same type in one registry, and the tag keeps them as two entries. The
            // environment is used as it comes, without the seat-limit notice that the plain screen
            // sets.
            return std::make_unique<WorkspaceListController>(frame.customizer.notifier(),
                                                             workspace_list_environment(), true);
          },
          WorkspaceListController::kAdminTag)),
      flows_(*this, frame, controller_, WorkspaceListController::kAdminTag) {
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  WorkspaceRowActions actions = flows_.actions();
  // The billing actions differ in their texts and in the controller method; the dialog and its
  // handling come from reason_flow.
  actions.billing_activate = [this](const Workspace& w) {
    flows_.start_reason_flow(
        w,
        {UiText::key("workspace_billing_activate_title"), UiText::key("workspace_billing_activate_reason"),
         UiText::key("workspace_billing_activate_btn")},
        &WorkspaceListController::activate_billing_workspace);
  };
  // What the texts call a block is deactivate_billing_workspace on the controller, a different
  // operation from the block action, which goes through block_flow.
  actions.billing_block = [this](const Workspace& w) {
    flows_.start_reason_flow(
        w,
        {UiText::key("workspace_billing_block_title"), UiText::key("workspace_billing_block_reason"),
         UiText::key("workspace_billing_block_btn")},
        &WorkspaceListController::deactivate_billing_workspace);
  };
  page_ = std::make_unique<WorkspaceListPage>(controller_, std::move(actions), &frame.customizer, storage,
                                              WorkspaceTableMode::admin);
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The same order as in the plain screen, without a floating button: flows first, then the layout,
// then the page under it.
AdminWorkspaceListScreen::~AdminWorkspaceListScreen() {
  flows_.scope().cancel_all();
  layout_.reset();
  page_.reset();
}

}  // namespace app
