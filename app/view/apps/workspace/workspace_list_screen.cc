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
#include "app/view/apps/workspace/workspace_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

void round_button(Gtk::Button& button, const char* icon, int size) {
  button.set_image_from_icon_name(icon);
  button.set_size_request(size, size);
  button.set_halign(Gtk::ALIGN_END);
  set_widget_css(button,
                 "border-radius: 50%; background: #1E88E5; color: #FFFFFF; padding: 0; min-width: 0;");
}

}  // namespace

// --- WorkspacesFab -------------------------------------------------------------

WorkspacesFab::WorkspacesFab(std::function<void()> create, std::function<void()> join)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), create_(std::move(create)), join_(std::move(join)) {
  set_size_request(220, -1);
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_END);
  entries_box_.pack_start(*mini(join_button_, "go-next-symbolic", "workspace_fab_join", join_),
                          Gtk::PACK_SHRINK);
  entries_box_.pack_start(*mini(create_button_, "document-edit-symbolic", "workspace_fab_create", create_),
                          Gtk::PACK_SHRINK);
  entries_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  entries_.set_transition_duration(250);
  entries_.add(entries_box_);
  entries_.set_reveal_child(false);
  pack_start(entries_, Gtk::PACK_SHRINK);
  round_button(main_, "list-add-symbolic", 56);
  main_.set_tooltip_text(tr("workspace_fab_create"));
  main_.signal_clicked().connect([this] { toggle(); });
  pack_start(main_, Gtk::PACK_SHRINK);
  show_all();
  refresh();
}

Gtk::Box* WorkspacesFab::mini(Gtk::Button& button, const char* icon, const char* label_key,
                              std::function<void()> action) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_END);
  auto* chip = Gtk::make_managed<Gtk::Button>(tr(TrKey(label_key)));
  set_widget_css(*chip, "border-radius: 8px; padding: 4px 10px; font-weight: 600;");
  chip->signal_clicked().connect([this, action] { run(action); });
  round_button(button, icon, 40);
  button.set_tooltip_text(tr(TrKey(label_key)));
  button.signal_clicked().connect([this, action] { run(action); });
  row->pack_start(*chip, Gtk::PACK_SHRINK);
  row->pack_start(button, Gtk::PACK_SHRINK);
  return row;
}

void WorkspacesFab::run(const std::function<void()>& action) {
  if (submitting_) return;
  if (open_) toggle();
  if (action) action();
}

void WorkspacesFab::toggle() {
  if (submitting_ && !open_) return;
  open_ = !open_;
  refresh();
}

void WorkspacesFab::set_submitting(bool submitting) {
  submitting_ = submitting;
  refresh();
}

void WorkspacesFab::refresh() {
  entries_.set_reveal_child(open_);
  main_.set_image_from_icon_name(open_ ? "window-close-symbolic" : "list-add-symbolic");
  main_.set_sensitive(!submitting_);
  entries_box_.set_sensitive(!submitting_);
}

// --- WorkspaceListPage -----------------------------------------------------------

WorkspaceListPage::WorkspaceListPage(WorkspaceListController& controller, WorkspaceRowActions actions,
                                     ThemeCustomizer* customizer, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24), controller_(controller) {
  set_margin_start(12);
  set_margin_end(12);
  set_margin_bottom(10);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] { controller_.start_load(); });
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("workspace_list"), &refresh_), Gtk::PACK_SHRINK);

  selection_refresh_.set_image_from_icon_name("view-refresh-symbolic");
  selection_refresh_.set_relief(Gtk::RELIEF_NONE);
  selection_refresh_.set_tooltip_text(tr("refresh"));
  selection_refresh_.signal_clicked().connect([this] { controller_.start_load(); });
  toolbar_.pack_start(selection_, Gtk::PACK_SHRINK);
  toolbar_.pack_start(selection_refresh_, Gtk::PACK_SHRINK);
  pack_start(toolbar_, Gtk::PACK_SHRINK);

  table_box_ = std::make_unique<WorkspacesTableBox>(controller_, 600, search_, WorkspaceTableMode::user,
                                                    std::move(actions), customizer, storage);
  pack_start(*table_box_, Gtk::PACK_EXPAND_WIDGET);

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WorkspaceListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, WorkspaceListController::kTableRegion)) table_box_->rebuild();
  });
  update_toolbar();
  show_all();
}

WorkspaceListPage::~WorkspaceListPage() {
  updates_.disconnect();
  margin_later_.disconnect();
}

int workspace_page_margin(int window_width) {
  return page_gap_for_width(window_width);
}

void WorkspaceListPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  Gtk::Widget* window = get_toplevel();
  const int margin = workspace_page_margin(window ? window->get_allocated_width() : allocation.get_width());
  if (margin == margin_ || margin_later_.connected()) return;
  // Not inside this allocation: after it.
  margin_later_ = Glib::signal_idle().connect([this] {
    margin_ = workspace_page_margin(get_toplevel() ? get_toplevel()->get_allocated_width() : 0);
    set_margin_start(margin_);
    set_margin_end(margin_);
    return false;
  });
}

void WorkspaceListPage::update_toolbar() {
  const bool busy = controller_.has_busy();
  refresh_.set_sensitive(!controller_.loading() && !busy);
  selection_.set_value(
      UiText::plain(tr("admin_selected") + " - " + std::to_string(controller_.selected_count())));
  const bool can = controller_.selected_count() > 0 && !busy;
  selection_refresh_.set_sensitive(can);
  set_widget_css(selection_refresh_, can ? "color: #43A047;" : "opacity: 0.24;");
}

// --- WorkspaceListScreen ---------------------------------------------------------

WorkspaceListScreen::WorkspaceListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      frame_(frame),
      controller_(frame.registry.find_or_put<WorkspaceListController>([&frame] {
        WorkspaceListEnvironment env = workspace_list_environment();
        env.show_seat_limit = [] { return show_workspace_seat_limit_notice_in_window(); };
        return std::make_unique<WorkspaceListController>(frame.customizer.notifier(), std::move(env));
      })) {
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<WorkspaceListPage>(controller_, row_actions(), &frame.customizer, storage);
  fab_ = std::make_unique<WorkspacesFab>([this] { show_create_dialog(); }, [this] { show_join_dialog(); });
  // With the frame's own 16: 44 from the right, 56 from the bottom.
  fab_->set_margin_end(28);
  fab_->set_margin_bottom(40);
  fab_->set_submitting(controller_.create_submitting());
  fab_updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WorkspaceListController::kToolbarRegion))
      fab_->set_submitting(controller_.create_submitting());
  });
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = fab_.get()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WorkspaceListScreen::~WorkspaceListScreen() {
  fab_updates_.disconnect();
  scope_.cancel_all();
  layout_.reset();
  fab_.reset();
  page_.reset();
}

WorkspaceRowActions WorkspaceListScreen::row_actions() {
  WorkspaceRowActions actions;
  actions.enter = [this](const Workspace& w) { controller_.start_connect(w); };
  auto& l = ServiceLocator::instance();
  if (l.is_registered<WorkspaceCardHook>() && l.get<WorkspaceCardHook>().open)
    actions.edit = [this](const Workspace& w) { scope_.spawn(card_flow(w)); };
  actions.block = [this](const Workspace& w) { scope_.spawn(block_flow(w)); };
  actions.unblock = [this](const Workspace& w) { scope_.spawn(unblock_flow(w)); };
  actions.remove = [this](const Workspace& w) { scope_.spawn(delete_flow(w)); };
  return actions;
}

Task<void> WorkspaceListScreen::open_dialog(Task<void> dialog) {
  co_await std::move(dialog);
}

void WorkspaceListScreen::show_join_dialog() {
  scope_.spawn(open_dialog(show_workspace_join_dialog(*this, controller_)));
}

void WorkspaceListScreen::show_create_dialog() {
  scope_.spawn(open_dialog(show_workspace_create_dialog(*this, controller_)));
}

Task<void> WorkspaceListScreen::card_flow(Workspace workspace) {
  WorkspaceDetail row;
  if (const WorkspaceDetail* found = controller_.find_detail(workspace.id)) {
    row = *found;
  } else {
    row.workspace = workspace;
  }
  auto card = ServiceLocator::instance().get<WorkspaceCardHook>().open(*this, controller_, std::move(row));
  co_await std::move(card);
  controller_.start_load();
}

Task<RefundStatementAnswer> confirm_refund_statement(Gtk::Widget& context,
                                                     std::optional<RefundStatementPreview> preview) {
  if (!preview) co_return RefundStatementAnswer{};
  if (!preview->required) co_return RefundStatementAnswer{false, true};
  auto ask = show_action_confirm_dialog(context, UiText::key("workspace_refund_statement_title"),
                                        UiText::plain(preview->text));
  std::optional<bool> yes = co_await std::move(ask);
  const bool accepted = yes.value_or(false);
  co_return RefundStatementAnswer{accepted, accepted};
}

namespace {

Task<void> block_confirmed(Gtk::Widget* context, WorkspaceListController* controller, Workspace workspace,
                           DialogCloser closer) {
  if (controller->is_busy(workspace.id)) co_return;
  auto preview = controller->preview_refund_statement(RefundStatementAction::workspace_delete, std::nullopt,
                                                      workspace.id, std::nullopt);
  std::optional<RefundStatementPreview> answer = co_await std::move(preview);
  auto confirm = confirm_refund_statement(*context, std::move(answer));
  RefundStatementAnswer statement = co_await std::move(confirm);
  if (!statement.proceed) co_return;
  auto block = controller->block_workspace(std::move(workspace), statement.accepted);
  const bool blocked = co_await std::move(block);
  if (blocked) closer.close();
}

Task<void> delete_confirmed(WorkspaceListController* controller, Workspace workspace, DialogCloser closer) {
  if (controller->is_busy(workspace.id)) co_return;
  auto remove = controller->hard_delete_workspace(std::move(workspace));
  const bool removed = co_await std::move(remove);
  if (removed) closer.close();
}

}  // namespace

Task<void> WorkspaceListScreen::block_flow(Workspace workspace) {
  const std::string id = workspace.id;
  auto dialog = show_reactive_delete_confirm_dialog<WorkspaceListController>(
      *this, frame_.registry, WorkspaceListController::kDialogsRegion,
      [id](WorkspaceListController& c) { return c.is_busy(id); },
      [this, workspace](WorkspaceListController& c, DialogCloser closer) {
        scope_.spawn(block_confirmed(this, &c, workspace, std::move(closer)));
      },
      UiText::key("workspace_block_title"), UiText::key("workspace_block_warning"));
  co_await std::move(dialog);
}

Task<void> WorkspaceListScreen::delete_flow(Workspace workspace) {
  const std::string id = workspace.id;
  auto dialog = show_reactive_delete_confirm_dialog<WorkspaceListController>(
      *this, frame_.registry, WorkspaceListController::kDialogsRegion,
      [id](WorkspaceListController& c) { return c.is_busy(id); },
      [this, workspace](WorkspaceListController& c, DialogCloser closer) {
        scope_.spawn(delete_confirmed(&c, workspace, std::move(closer)));
      },
      UiText::key("workspace_delete_title"), UiText::key("workspace_delete_warning"));
  co_await std::move(dialog);
}

namespace {

Task<bool> unblock_with(std::shared_ptr<Tracked<WorkspaceListController>> controller, Workspace workspace,
                        std::string reason) {
  if (!controller->get()) co_return false;
  auto run = controller->get()->unblock_workspace(std::move(workspace), std::move(reason));
  const bool done = co_await std::move(run);
  co_return done;
}

}  // namespace

Task<void> WorkspaceListScreen::unblock_flow(Workspace workspace) {
  auto tracked = std::make_shared<Tracked<WorkspaceListController>>(&controller_);
  auto dialog = show_workspace_unblock_dialog(*this, [tracked, workspace](std::string reason) {
    return unblock_with(tracked, workspace, std::move(reason));
  });
  co_await std::move(dialog);
}

}  // namespace app
