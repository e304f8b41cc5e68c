/*
 * Presents support issues as a table with status filters, either a user's own or, for
 * administrators, the whole set with bulk actions. The page draws what the controller holds: its
 * update signal names regions, and the toolbar or the table is refreshed accordingly. Buttons do
 * not change issues themselves but call actions supplied by the screen, which runs them as
 * coroutines: test the controller's guard, ask in a dialog, then hand the work to the controller.
 * Because those coroutines use the page and the controller, the screen cancels them before it
 * takes the widgets down.
 */
#include "app/view/apps/support/issues/issue_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"
#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/notifications/broadcast_form.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "app/view/apps/support/issues/issue_card_dialog.h"
#include "app/view/apps/support/issues/issue_compose_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "app/view/notifications/inbox_count_badge.h"

namespace app {
namespace {

// One colour for both signs of attention: the text of the row and, made translucent, the
// background of its cells.
constexpr TableColor kAttention = TableColor::hex(0x1E88E5);

// Wraps a plain text column with a renderer that emphasises marked rows. The mark is read from the
// row's "attention" field, which has no column of its own. The renderer captures the field name by
// value, since it is called long after this function has returned.
TableColumn issue_column(std::string field, const char* title_key, double width, double min_width) {
  TableColumn c = table_text_column(field, title_key, width, min_width);
  c.renderer = TextCell{[field](const TableCellContext& ctx) -> std::optional<TableCellText> {
    TableCellText cell;
    cell.text = std::string(ctx.row.text(field));
    const bool marked = ctx.row.text("attention") == "1";
    cell.weight = marked ? 700 : 500;
    if (marked) cell.color = kAttention;
    return cell;
  }};
  return c;
}

// The check and reporter columns are for administrators. issue_rows fills those fields in both
// modes, so the rows need not know which columns are shown.
std::vector<TableColumn> issue_columns(bool admin) {
  std::vector<TableColumn> columns;
  if (admin) columns.push_back(TableColumn::check_column());
  columns.push_back(issue_column("number", "issue_col_number", 120, 90));
  columns.push_back(issue_column("summary", "issue_col_summary", 280, 160));
  columns.push_back(issue_column("status", "status", 140, 100));
  if (admin) columns.push_back(issue_column("reporter", "issue_reporter", 220, 140));
  columns.push_back(issue_column("created", "issue_col_date", 160, 120));
  return columns;
}

std::vector<TableRow> issue_rows(const IssueListController& controller) {
  // The values of each row below are matched to these names by position, so a field added here
  // needs its value at the same place there. The layout is made once and shared by the rows.
  static const auto fields =
      TableFields::make({"check", "number", "summary", "status", "reporter", "created", "attention"});
  std::vector<TableRow> rows;
  for (const auto& issue : controller.filtered_items()) {
    TableRow row(fields, {"", issue.short_number(), issue.summary, issue_status_label(issue.status),
                          issue.reporter_email, format_issue_date(issue.created_at),
                          controller.has_attention(issue.id) ? "1" : "0"});
    // The id serves as the key that comes back through setup.open. The "check" field stays empty
    // because the tick travels in row.checked.
    row.key = issue.id;
    row.checked = controller.is_selected(issue.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// --- IssueListPage -----------------------------------------------------------

IssueListPage::IssueListPage(IssueListController& controller, Actions actions,
                             ObservableValue<std::int64_t>& count, ThemeCustomizer* customizer,
                             LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), controller_(controller), actions_(std::move(actions)) {
  // The page's sides and bottom; its title stands as high as every page's.
  set_margin_start(12);
  set_margin_end(12);
  set_margin_bottom(12);
  const bool admin = controller_.admin_mode();

  badge_ = std::make_unique<InboxCountBadgeHost>(count, nullptr, false, true);
  badge_->set_valign(Gtk::ALIGN_CENTER);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] {
    // A reload does not start while the controller is busy; update_toolbar() also greys the button
    // out then.
    if (!controller_.any_flag()) controller_.start_load_first();
  });
  trailing_.pack_start(*badge_, Gtk::PACK_SHRINK);
  trailing_.pack_start(refresh_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key(admin ? "issue_admin_list" : "issue_my_list"),
                                               &trailing_),
             Gtk::PACK_SHRINK);

  if (admin) {
    bulk_bar_.pack_start(selection_, Gtk::PACK_SHRINK);
    const bool root = controller_.is_root();
    add_bulk("issue_bulk_resolve", "object-select-symbolic", actions_.resolve);
    add_bulk("issue_bulk_comment", "mail-reply-sender-symbolic", actions_.comment);
    // Reopening, purging and deleting are reserved for root, and purging also needs an action from
    // the screen. A button left out here is simply not found later by update_toolbar().
    if (root) {
      add_bulk("issue_bulk_reopen", "edit-undo-symbolic", actions_.reopen);
      if (actions_.purge) add_bulk("issue_inbox_purge", "mail-mark-junk-symbolic", actions_.purge);
      add_bulk("issue_bulk_delete", "user-trash-symbolic", actions_.remove);
    }
    pack_start(bulk_bar_, Gtk::PACK_SHRINK);
  }

  // The boxes are kept in the order of issue_statuses(); update_toolbar() pairs the two by index.
  for (const auto& status : issue_statuses()) {
    // A keyed caption: it follows a language switch made on the page.
    auto box = std::make_unique<Gtk::CheckButton>();
    auto* caption = Gtk::make_managed<MyText>(UiText::key(issue_status_key(status)));
    box->add(*caption);
    caption->show();
    box->signal_toggled().connect([this, status] {
      // Setting a box from code emits toggled just as a click does. The flag keeps that from being
      // sent back to the controller as a new choice.
      if (!syncing_) controller_.start_toggle_status(status);
    });
    filter_row_.pack_start(*box, Gtk::PACK_SHRINK);
    status_boxes_.push_back(std::move(box));
  }
  pack_start(filter_row_, Gtk::PACK_SHRINK);

  ControllerFedTableSetup setup;
  setup.table_id = admin ? kAdminTableId : kMineTableId;
  setup.columns = [admin] { return issue_columns(admin); };
  setup.rows = [this] { return issue_rows(controller_); };
  // The row is looked up again by key, as the issue may have left the controller since the table
  // was drawn; in that case nothing opens.
  setup.open = [this](const std::string& key) {
    if (const UserIssue* issue = controller_.find_by_id(key); issue && actions_.open) actions_.open(*issue);
  };
  // Tints the cells of marked rows; the others keep the table's own colour.
  setup.cell_color = [](const TableCellContext& c) -> std::optional<TableColor> {
    if (c.row.text("attention") == "1") return kAttention.with_alpha(36);
    return std::nullopt;
  };
  setup.filter_buffer = search_;
  setup.checks = admin;
  setup.progress = true;
  table_box_ = std::make_unique<ControllerFedTableBox>(controller_, std::move(setup), customizer, storage);
  pack_start(*table_box_, Gtk::PACK_EXPAND_WIDGET);

  // The regions are tested separately, so one update can refresh the toolbar, the table or both,
  // and a toolbar change alone does not redraw the rows.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, IssueListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, IssueListController::kTableRegion)) table_box_->rebuild();
  });
  // Sets the boxes and buttons to the controller's present state, without waiting for its first
  // signal.
  update_toolbar();
  show_all();
}

IssueListPage::~IssueListPage() {
  // The controller is held by reference and can outlive the page; a connection left behind would
  // call into a destroyed object.
  updates_.disconnect();
}

// Files the button under its tooltip key, the same key that bulk_button() and the guards in
// update_toolbar() use. A key changed in one place only would leave the button without its guard.
void IssueListPage::add_bulk(const char* key, const char* icon, std::function<void()> run) {
  auto button = std::make_unique<Gtk::Button>();
  button->set_image_from_icon_name(icon);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(tr(TrKey(key)));
  button->signal_clicked().connect([run] {
    if (run) run();
  });
  bulk_bar_.pack_start(*button, Gtk::PACK_SHRINK);
  bulk_.emplace_back(key, std::move(button));
}

Gtk::Button* IssueListPage::bulk_button(const std::string& tooltip_key) {
  for (auto& [key, button] : bulk_)
    if (key == tooltip_key) return button.get();
  return nullptr;
}

void IssueListPage::update_toolbar() {
  const bool working = controller_.any_flag();
  refresh_.set_sensitive(!working);
  // Held up only while the boxes are set, so that the toggled handlers can tell these changes from
  // clicks.
  syncing_ = true;
  for (std::size_t i = 0; i < status_boxes_.size(); ++i) {
    const bool ticked = controller_.statuses().count(issue_statuses()[i]) > 0;
    if (status_boxes_[i]->get_active() != ticked) status_boxes_[i]->set_active(ticked);
    status_boxes_[i]->set_sensitive(!working);
  }
  syncing_ = false;
  // The rest concerns the bulk bar, which a user's own list does not have.
  if (!controller_.admin_mode()) return;
  selection_.set_value(
      UiText::plain(tr("admin_selected") + " - " + std::to_string(controller_.selected_ids().size())));
  // Commenting shares the guard of resolving, here and again in the screen's comment_selected().
  const std::pair<const char*, bool> guards[] = {
      {"issue_bulk_resolve", controller_.can_bulk_resolve()},
      {"issue_bulk_comment", controller_.can_bulk_resolve()},
      {"issue_bulk_reopen", controller_.can_bulk_reopen()},
      {"issue_inbox_purge", controller_.can_bulk_purge_inbox()},
      {"issue_bulk_delete", controller_.can_bulk_delete()},
  };
  for (const auto& [key, enabled] : guards) {
    // Null for a button that was not added, such as deletion for an administrator who is not root.
    if (Gtk::Button* button = bulk_button(key)) button->set_sensitive(enabled);
  }
}

// --- IssueListScreen ---------------------------------------------------------

IssueListScreen::IssueListScreen(FrameContext& frame, bool admin_mode)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      admin_mode_(admin_mode),
      controller_(frame.registry.find_or_put<IssueListController>(
          [&frame, admin_mode] {
            // The two modes use different tags, so the administrators' list and the user's own
            // list do not share a controller, its filters or its selection.
            return std::make_unique<IssueListController>(
                frame.customizer.notifier(), NotificationsInboxService::instance(),
                IssuesListSync::instance(), admin_mode, issue_list_environment());
          },
          admin_mode ? IssueListController::kAdminTag : IssueListController::kMineTag)) {
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;

  // The header shows the controller's active count for a user's own list. For administrators it
  // shows admin_count_, a member fed by the badge service, so the reference given to the page
  // stays valid.
  ObservableValue<std::int64_t>* count = &controller_.active_count();
  if (admin_mode_) {
    count = &admin_count_;
    if (l.is_registered<AdminIssuesBadgeService>()) {
      auto& badge = l.get<AdminIssuesBadgeService>();
      // The present value is taken over first, because the signal reports later changes only.
      admin_count_.set(badge.count());
      admin_count_follow_ = badge.signal_count_changed().connect([this](int n) { admin_count_.set(n); });
    }
  }

  IssueListPage::Actions actions;
  actions.open = [this](UserIssue issue) { open(std::move(issue)); };
  // Spawned in scope_, so that the destructor can cancel a task still waiting on a dialog or the
  // controller.
  actions.resolve = [this] { scope_.spawn(resolve_selected()); };
  actions.comment = [this] { scope_.spawn(comment_selected()); };
  actions.reopen = [this] { scope_.spawn(unresolve_selected()); };
  actions.remove = [this] { scope_.spawn(delete_selected()); };
  // The purge asks which users' inboxes to clear; it is offered once a
  // picker of users is registered.
  if (l.is_registered<BroadcastUserPicker>()) actions.purge = [this] { scope_.spawn(purge_selected()); };
  page_ =
      std::make_unique<IssueListPage>(controller_, std::move(actions), *count, &frame.customizer, storage);

  LayoutOptions options;
  // Only a user's own list offers the button for a new issue.
  if (!admin_mode_) {
    create_ = std::make_unique<Gtk::Button>();
    create_->set_image_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    create_->set_tooltip_text(tr("issue_create_title"));
    create_->set_halign(Gtk::ALIGN_END);
    create_->set_valign(Gtk::ALIGN_END);
    create_->set_margin_end(24);
    create_->set_margin_bottom(24);
    set_widget_css(*create_,
                   "background-image: none; background-color: #1E88E5; color: #FFFFFF; border-radius: 28px;"
                   " min-width: 56px; min-height: 56px;");
    create_->signal_clicked().connect([this] { scope_.spawn(show_create_issue_dialog(*page_)); });
    create_->show();
    // The layout gets a bare pointer; create_ keeps the ownership.
    options.floating = create_.get();
  }
  layout_ = std::make_unique<Layout>(frame, *page_, options);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

IssueListScreen::~IssueListScreen() {
  // The order matters. The tasks refer to the page and go first, then the count's connection. The
  // layout was built around *page_ and must be gone before the page is.
  scope_.cancel_all();
  admin_count_follow_.disconnect();
  layout_.reset();
  page_.reset();
}

void IssueListScreen::open(UserIssue issue) {
  scope_.spawn(open_card(std::move(issue)));
}

Task<void> IssueListScreen::open_card(UserIssue issue) {
  // Copied before the call, as the issue itself is moved in the same argument list.
  std::string id = issue.id;
  auto card = show_issue_card_dialog(*page_, admin_mode_, std::move(id), std::move(issue));
  co_await std::move(card);
  // The list is loaded again however the card was closed, since the issue may have been changed in
  // it.
  controller_.start_load_first(true);
}

Task<void> IssueListScreen::resolve_selected() {
  // The guard is asked here as well as in the toolbar, so the action does not depend on the
  // button's state being current.
  if (!controller_.can_bulk_resolve()) co_return;
  auto ask = show_issue_resolve_note_dialog(*page_, true);
  std::optional<IssueComposeResult> result = co_await std::move(ask);
  if (!result) co_return;
  std::optional<std::string> note;
  // A blank note counts as no note: "  " gives none, while " fixed " is passed on as "fixed".
  if (std::string trimmed = text::trim(result->text); !trimmed.empty()) note = std::move(trimmed);
  auto run = controller_.resolve_selected(std::move(result->attachments), std::move(note));
  const bool ok = co_await std::move(run);
  (void)ok;
}

Task<void> IssueListScreen::comment_selected() {
  if (!controller_.can_bulk_resolve()) co_return;
  auto ask = show_issue_bulk_comment_dialog(*page_);
  std::optional<IssueComposeResult> result = co_await std::move(ask);
  if (!result) co_return;
  // The trimmed text is passed even when empty, because files alone are enough for a comment.
  auto run = controller_.comment_selected(text::trim(result->text), std::move(result->attachments));
  const bool ok = co_await std::move(run);
  (void)ok;
}

Task<void> IssueListScreen::unresolve_selected() {
  if (!controller_.can_bulk_reopen()) co_return;
  // Counts the resolved issues within the selection, not the whole of it: with five selected and
  // three of them resolved, the warning speaks of 3.
  const auto count = static_cast<std::int64_t>(controller_.selected_resolved().size());
  auto ask = show_action_confirm_dialog(*page_, UiText::key("issue_bulk_reopen_title"),
                                        UiText::key("issue_bulk_reopen_warning", {{"count", count}}),
                                        UiText::key("issue_reopen"));
  std::optional<bool> confirmed = co_await std::move(ask);
  // Closing the question answers none and declining answers false; both end here without a change.
  if (!confirmed || !*confirmed) co_return;
  auto run = controller_.unresolve_selected();
  const bool ok = co_await std::move(run);
  (void)ok;
}

// Asks twice: first whose inboxes to clear, then for confirmation. Leaving either dialog ends the
// task before the controller is called.
Task<void> IssueListScreen::purge_selected() {
  if (!controller_.can_bulk_purge_inbox()) co_return;
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<BroadcastUserPicker>()) co_return;
  auto pick = pick_inbox_purge_user_ids(*page_);
  std::optional<std::vector<std::string>> users = co_await std::move(pick);
  if (!users) co_return;
  // The number of selected issues, not of users. It is read after the picker has closed, so the
  // warning matches the selection at that moment.
  const auto count = static_cast<std::int64_t>(controller_.selected_ids().size());
  auto ask = show_delete_confirm_dialog(*page_, UiText::key("issue_inbox_purge_title"),
                                        UiText::key("issue_inbox_purge_warning", {{"count", count}}));
  std::optional<bool> confirmed = co_await std::move(ask);
  if (!confirmed || !*confirmed) co_return;
  auto run = controller_.purge_inbox_selected(std::move(*users));
  const bool ok = co_await std::move(run);
  (void)ok;
}

Task<void> IssueListScreen::delete_selected() {
  if (!controller_.can_bulk_delete()) co_return;
  // Deletion covers the whole selection, whatever the status of its issues, so the full count goes
  // into the warning.
  const auto count = static_cast<std::int64_t>(controller_.selected_ids().size());
  auto ask = show_delete_confirm_dialog(*page_, UiText::key("issue_bulk_delete_title"),
                                        UiText::key("issue_bulk_delete_warning", {{"count", count}}));
  std::optional<bool> confirmed = co_await std::move(ask);
  if (!confirmed || !*confirmed) co_return;
  auto run = controller_.delete_selected();
  const bool ok = co_await std::move(run);
  (void)ok;
}

}  // namespace app
