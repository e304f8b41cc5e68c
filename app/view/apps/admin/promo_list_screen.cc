/*
 * Shows the promo code catalogue and turns buttons and row actions into controller calls. The
 * screen finds or creates the controller, then puts the page and its floating button into the
 * layout. Activating and deactivating go straight to the controller, while creating, editing and
 * deleting first open a dialog held by the page's scope. The controller keeps the selection and
 * the busy state, and its update signal tells the page whether to refresh the toolbar or rebuild
 * the table. Teardown stops signals and dialogs before the widgets go.
 */
#include "app/view/apps/admin/promo_list_screen.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/admin/promo_edit_dialog.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/view/apps/admin/admin_list_table.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {

AdminPromoListScreen::AdminPromoListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // The page holds only a reference to the controller, which stays in the registry; one already
  // stored under this tag is reused with its state.
  auto& controller = frame.registry.find_or_put<PromoListController>(
      [&frame] { return std::make_unique<PromoListController>(frame.customizer.notifier()); },
      PromoListController::kTag);
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<PromoListPage>(controller, frame.registry, &frame.customizer.notifier(), storage);
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->create_button()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AdminPromoListScreen::~AdminPromoListScreen() {
  // The layout was built on references to the page and its create button, so it goes first.
  layout_.reset();
  page_.reset();
}

PromoListPage::PromoListPage(PromoListController& controller, ControllerRegistry& registry,
                             AppearanceNotifier* appearance, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller), registry_(registry) {
  PromoListController& c = controller_;
  page_ = std::make_unique<CatalogListPage>(
      "admin_promos", [&c] { run_detached(c, c.load()); },
      std::vector<CatalogListAction>{
          {"media-playback-start-symbolic", "admin_bulk_activate", "#43A047",
           [&c] { run_detached(c, c.activate_batch(c.selected_keys())); }},
          {"media-playback-pause-symbolic", "admin_bulk_deactivate", "#FB8C00",
           [&c] { run_detached(c, c.deactivate_batch(c.selected_keys())); }},
          {"user-trash-symbolic", "admin_bulk_delete", "#DC3545", [this] { start_delete_selected(); }}});
  PromoRowActions actions;
  actions.edit = [this](PromoCode promo) { start_edit(std::move(promo)); };
  actions.activate = [&c](PromoCode promo) { run_detached(c, c.activate(promo.id)); };
  actions.deactivate = [&c](PromoCode promo) { run_detached(c, c.deactivate(promo.id)); };
  actions.remove = [this](PromoCode promo) { start_delete(std::move(promo)); };
  table_box_ =
      std::make_unique<PromosTableBox>(controller_, filter_, std::move(actions), appearance, storage);
  page_->set_table(*table_box_);

  style_floating_create_button(create_, tr("admin_promo_create"));
  create_.signal_clicked().connect([this] { start_create(); });
  create_.show();

  // One signal may name both regions, so the two checks are independent; a toolbar update alone
  // does not rebuild the table.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, PromoListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, PromoListController::kTableRegion)) table_box_->rebuild();
  });
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

PromoListPage::~PromoListPage() {
  // The body of the destructor runs before the members are destroyed, so scope_ being the last
  // member is not enough here: the signal is cut and the dialogs holding this page are cancelled
  // while the table and page still exist.
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

void PromoListPage::update_toolbar() {
  page_->update(controller_.selected_count(), controller_.loading(), controller_.any_busy());
}

void PromoListPage::start_create() {
  PromoListController& c = controller_;
  auto on_save = [&c](PromoDialogValues v) {
    // The braces fill the draft by position, so the order must match the fields of PromoCodeDraft.
    PromoCodeDraft draft{v.code, v.discount_percent, v.source, v.valid_from, v.valid_until};
    return c.create(std::move(draft));
  };
  scope_.spawn(show_promo_edit_dialog(*this, std::move(on_save)));
}

void PromoListPage::start_edit(PromoCode promo) {
  PromoListController& c = controller_;
  // The dialog does not change the active flag: it goes back as it is.
  auto on_save = [&c, id = promo.id, active = promo.is_active](PromoDialogValues v) {
    PromoCodeChange change{id, v.discount_percent, active, v.source, v.valid_from, v.valid_until};
    return c.save(std::move(change));
  };
  scope_.spawn(show_promo_edit_dialog(*this, std::move(on_save), std::move(promo)));
}

// A plain confirmation: Enter does nothing, only "delete" deletes.
Task<void> PromoListPage::confirm_delete(PromoListPage* self, std::optional<std::string> one) {
  auto ask = show_delete_confirm_dialog(*self, UiText::key("admin_promo_delete_title"),
                                        UiText::key("admin_promo_delete_warning"));
  const std::optional<bool> answer = co_await std::move(ask);
  // A dialog that ends without an answer gives an empty optional and counts as a refusal, the same
  // as false.
  if (!answer.value_or(false)) co_return;
  PromoListController& c = self->controller_;
  if (one) {
    run_detached(c, c.remove(std::move(*one)));
    co_return;
  }
  // The selection is read after the answer, not at the click. With three codes ticked at the click
  // and one unticked by the time of the answer, two are deleted; with none left, nothing is sent.
  std::vector<std::string> ids(c.selected_keys().begin(), c.selected_keys().end());
  if (!ids.empty()) run_detached(c, c.remove_batch(std::move(ids)));
}

void PromoListPage::start_delete(PromoCode promo) {
  scope_.spawn(confirm_delete(this, promo.id));
}

void PromoListPage::start_delete_selected() {
  if (controller_.selected_count() == 0) return;
  scope_.spawn(confirm_delete(this, std::nullopt));
}

}  // namespace app
