/*
 * Shows the organisation list and turns its toolbar, row and add-button presses into controller
 * operations. The screen supplies the controller and the frame; the page takes its title, delete
 * warning and optional refresh actions from its options, and its region names from the
 * controller's setup. Dialogs run on the page's scope_ and are cancelled with it, while the
 * operations themselves go to run_detached with the controller. Their results come back through
 * the update signal, which redraws the toolbar or rebuilds the table.
 */
#include "app/view/apps/admin/org_list_screen.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
// Reuses a controller already in the registry and creates one only if there is none. The page is
// built before the layout, which is given both it and its add button.
OrgListScreen::OrgListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<OrgListController>(
      [&frame] { return std::make_unique<OrgListController>(frame.customizer.notifier()); });
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<OrgListPage>(controller, &frame.customizer.notifier(), storage);
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->add_button()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The layout was built around the page, so it is released first.
OrgListScreen::~OrgListScreen() {
  layout_.reset();
  page_.reset();
}

OrgListPage::OrgListPage(OrgListController& controller, AppearanceNotifier* appearance, LocalStorage* storage,
                         OrgListPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller), options_(options) {
  // Stays default-constructed when the options turn refreshing off; the row action further down is
  // left empty by the same option, so toolbar and rows agree.
  CatalogListAction refresh_selected;
  if (options_.refresh_actions) {
    refresh_selected = CatalogListAction{"view-refresh-symbolic", "refresh", "#43A047", [this] {
                                           run_detached(controller_, controller_.refresh_selected_orgs());
                                         }};
  }
  page_ = std::make_unique<CatalogListPage>(
      options_.title_key, [this] { run_detached(controller_, controller_.load()); },
      std::move(refresh_selected),
      CatalogListAction{"user-trash-symbolic", "admin_bulk_delete", "#E53935",
                        [this] { start_delete_selected(); }});
  OrgRowActions actions;
  actions.edit = [this](Org org) { start_edit(std::move(org)); };
  actions.remove = [this](Org org) { start_delete(std::move(org)); };
  if (options_.refresh_actions) {
    actions.refresh = [this](Org org) { run_detached(controller_, controller_.refresh_org(std::move(org))); };
  }
  table_box_ =
      std::make_unique<AdminOrgsTableBox>(controller_, filter_, std::move(actions), appearance, storage);
  page_->set_table(*table_box_);

  CatalogListPage::style_add_button(add_, "admin_create_org_title");
  add_.signal_clicked().connect([this] { start_create(); });
  // The add button is not packed into this page but lent to the layout as its floating widget, so
  // the show_all() below does not reach it.
  add_.show();

  // The region names are read from the controller's setup and not from constants, so the page
  // follows whichever names its controller was given.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, controller_.setup().toolbar_region)) update_toolbar();
    if (Controller::targets(ids, controller_.setup().table_region)) table_box_->rebuild();
  });
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The signal and the coroutines can both call into the page, so they are stopped before any widget
// goes; the table is then freed before the page that shows it.
OrgListPage::~OrgListPage() {
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

// Called for each toolbar update and once from the constructor, as the signal does not report the
// state at the start.
void OrgListPage::update_toolbar() {
  page_->update(controller_.selected_count(), controller_.loading(), controller_.any_busy());
  add_.set_sensitive(!controller_.is_create_submitting());
}

void OrgListPage::start_create() {
  if (!controller_.is_create_submitting()) scope_.spawn(create(this));
}

// The search goes through the controller, and closing the dialog without a pick ends here. The
// creation is detached on the controller and not awaited, so it is not among the tasks the page
// cancels.
Task<void> OrgListPage::create(OrgListPage* self) {
  OrgListController& c = self->controller_;
  OrgSearchDialogOptions options;
  options.title = UiText::key("admin_create_org_title");
  options.allow_existing = self->options_.pick_existing;
  options.on_search = [&c](std::string query) { return c.search_orgs_for_add(std::move(query)); };
  auto search = show_org_search_dialog(*self, std::move(options));
  std::optional<Org> picked = co_await std::move(search);
  // One pick closes the dialog, so a second pick cannot start a second create.
  if (!picked || c.is_create_submitting()) co_return;
  run_detached(c, c.create_org(std::move(*picked)));
}

void OrgListPage::start_edit(Org org) {
  scope_.spawn(show_org_edit_dialog(*this, std::move(org), org_edit_callbacks(controller_)));
}

// The busy test runs when the deletion is confirmed, as the organisation may have become busy
// since the dialog opened. The dialog closes only on success, so a failed deletion can be
// confirmed again.
Work<void> OrgListPage::delete_and_close(OrgListController* controller, Org org, DialogCloser closer) {
  if (controller->is_busy(org.inn)) co_return;
  auto remove = controller->delete_org(std::move(org));
  const bool deleted = co_await std::move(remove);
  if (deleted) closer.close();
}

// Selection and busy state are tested again at confirmation; after the run the dialog closes
// without looking at a result.
Work<void> OrgListPage::delete_selected_and_close(OrgListController* controller, DialogCloser closer) {
  if (controller->selected_count() == 0 || controller->any_busy()) co_return;
  co_await controller->delete_selected();
  closer.close();
}

// The handler copies the organisation on each confirmation, so it still has it for another try.
// The inn is kept apart for the busy test, which follows this one organisation and not the whole
// list.
void OrgListPage::start_delete(Org org) {
  const std::string inn = org.inn;
  scope_.spawn(show_reactive_delete_confirm_dialog<OrgListController>(
      *this, controller_, controller_.setup().dialogs_region,
      [inn](OrgListController& c) { return c.is_busy(inn); },
      [org](OrgListController& c, DialogCloser closer) {
        run_detached(c, delete_and_close(&c, org, std::move(closer)));
      },
      UiText::key("admin_delete_org_title"), UiText::key(options_.delete_warning_key)));
}

// No organisations are captured: the controller deletes what is selected when the run starts. The
// test here only keeps the dialog from opening with nothing to delete or during another operation.
void OrgListPage::start_delete_selected() {
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  scope_.spawn(show_reactive_delete_confirm_dialog<OrgListController>(
      *this, controller_, controller_.setup().dialogs_region,
      [](OrgListController& c) { return c.any_busy(); },
      [](OrgListController& c, DialogCloser closer) {
        run_detached(c, delete_selected_and_close(&c, std::move(closer)));
      },
      UiText::key("admin_bulk_delete"), UiText::key(options_.delete_warning_key)));
}

}  // namespace app
