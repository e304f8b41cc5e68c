/*
 * Puts the user list together: the screen finds or creates the controller, and the page wires the
 * toolbar, the table and the floating button to it. The selection and the busy state live in the
 * controller, whose update signal names the regions to redraw. Dialogs and the preparation for
 * creating a user run on the page's scope_ and are cancelled with it, while loading, blocking and
 * removal go to run_detached with the controller and hold no pointer to the page. Teardown matters
 * in both classes: the layout goes before the page, and the signal and the tasks go before the
 * widgets they touch.
 */
#include "app/view/apps/admin/member_list_screen.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/apps/admin/user_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// Both services are needed, as the root role's bits come from the system info; without either one
// the answer is no.
bool signed_in_root() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<AuthService>() || !l.is_registered<SystemInfoService>()) return false;
  return AuthService::instance().has_permission_sync(AclRoleBits(l.get<SystemInfoService>()).root());
}

// The reason field under a removal's warning; the text lives as long as
// the dialog's callbacks.
Gtk::Widget* reason_field(const std::shared_ptr<TextController>& reason) {
  auto* field = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("admin_erase_reason"), .controller = reason});
  field->set_margin_top(12);
  field->show_all();
  return field;
}

// True means the caller must stop, and the hint has then been shown. The controller decides what
// counts as a sufficient reason.
bool reason_refused(const std::string& reason) {
  if (MemberListController::reason_ready(reason)) return false;
  catalog_notices().error_text(tr("admin_erase_hint"));
  return true;
}

// Takes the controller and not the page, so it does not depend on the page's lifetime. Only a
// successful run closes the dialog; after a failure it stays open with the typed reason.
Work<void> remove_and_close(MemberListController* c, User user, std::string reason, bool hard,
                            DialogCloser closer) {
  auto run = hard ? c->delete_user(std::move(user), std::move(reason))
                  : c->erase_user(std::move(user), std::move(reason));
  const bool done = co_await std::move(run);
  if (done) closer.close();
}

// Closes once the bulk run has ended, without looking at a result, unlike the removal of a single
// user.
Work<void> erase_selected_and_close(MemberListController* c, std::string reason, DialogCloser closer) {
  co_await c->erase_selected_users(std::move(reason));
  closer.close();
}

}  // namespace

MemberListScreen::MemberListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // The factory runs only when the registry has no such controller, so a rebuilt screen finds the
  // earlier one with its state. The storage may be missing and is then passed as null.
  auto& controller = frame.registry.find_or_put<MemberListController>(
      [&frame] { return std::make_unique<MemberListController>(frame.customizer.notifier()); });
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<MemberListPage>(controller, frame.registry, &frame.customizer.notifier(), storage);
  // The layout is built around the page and its floating button, so the page must exist first.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->floating()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

MemberListScreen::~MemberListScreen() {
  layout_.reset();
  page_.reset();
}

MemberListPage::MemberListPage(MemberListController& controller, ControllerRegistry& registry,
                               AppearanceNotifier* appearance, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller), registry_(registry) {
  // The reload, block and unblock handlers capture this reference to the controller and not the
  // page; it refers to the controller itself, so it stays valid after the constructor returns.
  MemberListController& c = controller_;
  page_ = std::make_unique<CatalogListPage>(
      "admin_users", [&c] { run_detached(c, c.load_users()); },
      std::vector<CatalogListAction>{
          {"changes-prevent-symbolic", "admin_bulk_block", "#FFB74D",
           [&c] {
             // Tested at the moment of the press: with nothing selected or an operation running,
             // the button does nothing.
             if (c.selected_count() > 0 && !c.any_busy()) run_detached(c, c.block_selected_users());
           }},
          {"changes-allow-symbolic", "admin_bulk_unblock", "#2E7D32",
           [&c] {
             if (c.selected_count() > 0 && !c.any_busy()) run_detached(c, c.unblock_selected_users());
           }},
          {"user-trash-symbolic", "admin_bulk_delete", "#DC3545", [this] { start_erase_selected(); }}});
  UserRowActions actions;
  actions.edit = [this](User user) { start_edit(std::move(user)); };
  actions.erase = [this](User user) { start_erase(std::move(user)); };
  actions.hard_delete = [this](User user) { start_hard_delete(std::move(user)); };
  // The function itself is handed over, not its result, so the right is looked up at each call.
  actions.is_root = signed_in_root;
  table_box_ =
      std::make_unique<AdminUsersTableBox>(controller_, filter_, std::move(actions), appearance, storage);
  page_->set_table(*table_box_);

  // One signal may name both regions, so these are two separate tests and not a choice between
  // them.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, MemberListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, MemberListController::kTableRegion)) table_box_->rebuild();
  });
  // The signal reports only later changes, so the first state is applied by hand.
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// First the ways back into the page are cut: the signal, then the coroutines that hold its
// pointer. The catalog page is then taken out of this box, and the table, which was placed in it,
// is freed before it.
MemberListPage::~MemberListPage() {
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

void MemberListPage::update_toolbar() {
  page_->update(controller_.selected_count(), controller_.loading(), controller_.any_busy());
  // While the roles load the button shows a progress ring instead of its plus.
  fab_.set_busy(preparing_create_);
  // The button is disabled both while roles load and while a new user is being submitted; only the
  // first shows the ring.
  fab_.set_enabled(!controller_.is_create_submitting() && !preparing_create_);
}

// The method is public, so it repeats the test and does not rely on the button being disabled.
void MemberListPage::start_create() {
  if (preparing_create_ || controller_.is_create_submitting()) return;
  scope_.spawn(prepare_and_create(this));
}

// Refreshes the roles, then loads the permission names if their localizer is registered, and only
// then opens the dialog. The ready flag carries a failure out of the try block, so the button is
// released on both paths and the dialog is skipped after an error.
Task<void> MemberListPage::prepare_and_create(MemberListPage* self) {
  self->preparing_create_ = true;
  self->update_toolbar();
  bool ready = true;
  try {
    co_await self->controller_.refresh_acl_roles_from_server();
    auto& l = ServiceLocator::instance();
    if (l.is_registered<AclPermissionLocalizer>()) {
      auto load = l.get<AclPermissionLocalizer>().ensure_loaded();
      co_await std::move(load);
    }
  } catch (...) {
    ready = false;
    catalog_notices().error(std::current_exception(), "common.unknown_error");
  }
  self->preparing_create_ = false;
  self->update_toolbar();
  if (ready) co_await show_user_create_dialog(*self, self->controller_, self->roles_scroll_);
}

// The create and edit dialogs are given the same scroll adjustment for the roles.
void MemberListPage::start_edit(User user) {
  scope_.spawn(show_user_edit_dialog(*this, controller_, std::move(user), roles_scroll_));
}

void MemberListPage::start_erase(User user) {
  start_removal(std::move(user), false);
}

void MemberListPage::start_hard_delete(User user) {
  start_removal(std::move(user), true);
}

// Erasure and full deletion share this dialog; hard selects the texts and the controller call. The
// reason is held by shared pointer, because both the field and the confirm handler need it after
// this method has returned.
void MemberListPage::start_removal(User user, bool hard) {
  const std::string id = user.id;
  auto reason = std::make_shared<TextController>();
  ReactiveDeleteConfirmOptions<MemberListController> options;
  options.confirm_label = UiText::key(hard ? "delete" : "admin_cleanup");
  options.below_warning = [reason] { return reason_field(reason); };
  scope_.spawn(show_reactive_delete_confirm_dialog<MemberListController>(
      *this, registry_, MemberListController::kDialogsRegion,
      [id](MemberListController& c) { return c.is_busy(id); },
      [user, reason, hard](MemberListController& c, DialogCloser closer) {
        // Checked again on confirming, since the user may have become busy while the dialog was
        // open. The user is then copied, not moved, because a refused reason or a failed run
        // leaves the dialog open for another confirmation.
        if (c.is_busy(user.id) || reason_refused(reason->text())) return;
        run_detached(c, remove_and_close(&c, user, text::trim(reason->text()), hard, std::move(closer)));
      },
      UiText::key(hard ? "admin_delete_user_title" : "admin_cleanup"),
      UiText::key(hard ? "admin_delete_user_warning" : "admin_erase_warning"), std::move(options)));
}

// Nothing opens for an empty selection. The handler captures only the reason, so the users to
// erase are the controller's selection when the operation runs, not a list taken here.
void MemberListPage::start_erase_selected() {
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  auto reason = std::make_shared<TextController>();
  ReactiveDeleteConfirmOptions<MemberListController> options;
  options.confirm_label = UiText::key("admin_cleanup");
  options.below_warning = [reason] { return reason_field(reason); };
  scope_.spawn(show_reactive_delete_confirm_dialog<MemberListController>(
      *this, registry_, MemberListController::kDialogsRegion,
      [](MemberListController& c) { return c.any_busy(); },
      [reason](MemberListController& c, DialogCloser closer) {
        if (c.any_busy() || reason_refused(reason->text())) return;
        run_detached(c, erase_selected_and_close(&c, text::trim(reason->text()), std::move(closer)));
      },
      UiText::key("admin_cleanup"), UiText::key("admin_erase_warning"), std::move(options)));
}

}  // namespace app
