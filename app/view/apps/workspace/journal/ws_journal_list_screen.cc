#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/view/apps/workspace/journal/ws_journal_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// The journal's side inset rounds the window's width to the nearest 40.
constexpr int kInsetStep = 40;

}  // namespace

WsJournalListScreen::WsJournalListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<WsJournalListController>(
      [&frame] { return std::make_unique<WsJournalListController>(frame.customizer.notifier()); });
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ =
      std::make_unique<WsJournalListPage>(controller, frame.registry, &frame.customizer.notifier(), storage);
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The controller stays registered with the route: coming back finds the
// same journal and selection.
WsJournalListScreen::~WsJournalListScreen() {
  layout_.reset();
  page_.reset();
}

WsJournalListPage::WsJournalListPage(WsJournalListController& controller, ControllerRegistry& registry,
                                     AppearanceNotifier* appearance, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller), registry_(registry) {
  page_ = std::make_unique<CatalogListPage>(
      "admin_journal", [this] { run_detached(controller_, controller_.load()); },
      std::vector<CatalogListAction>{CatalogListAction{"user-trash-symbolic", "admin_journal_delete_entry",
                                                       "#DC3545", [this] { start_delete_selected(); }}},
      kInsetStep);
  JournalRowActions actions;
  actions.view = [this](StockJournalFull e) { start_view(std::move(e)); };
  actions.reverse = [this](StockJournalFull e) { start_storno(std::move(e)); };
  actions.remove = [this](StockJournalFull e) { start_delete(std::move(e)); };
  actions.documents = [this](StockJournalFull e) { start_documents(std::move(e)); };
  table_box_ =
      std::make_unique<WsJournalTableBox>(controller_, filter_, std::move(actions), appearance, storage);
  page_->set_table(*table_box_);
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WsJournalListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, WsJournalListController::kTableRegion)) table_box_->rebuild();
  });
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WsJournalListPage::~WsJournalListPage() {
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

// Refresh waits only for a load, delete only for a selection.
void WsJournalListPage::update_toolbar() {
  const std::size_t selected = controller_.selected_count();
  page_->update_each(selected, !controller_.loading(), {selected > 0});
}

void WsJournalListPage::start_view(StockJournalFull entry) {
  // Its documents buttons read nothing again when their dialogs close.
  scope_.spawn(show_journal_view_dialog(*this, std::move(entry)));
}

void WsJournalListPage::start_storno(StockJournalFull entry) {
  if (controller_.is_busy(entry.id)) return;
  scope_.spawn(show_journal_storno_dialog(*this, controller_, std::move(entry)));
}

void WsJournalListPage::start_documents(StockJournalFull entry) {
  scope_.spawn(documents_then_reload(this, std::move(entry)));
}

Task<void> WsJournalListPage::documents_then_reload(WsJournalListPage* self, StockJournalFull entry) {
  // The entry's documents count: read again when the documents dialog
  // closes, and once more for each change made there answered later, by the
  // journal shown then (this one, or a new screen of the route when the user
  // has moved on and back meanwhile).
  auto shown = open_journal_documents(*self, std::move(entry), false,
                                      self->registry_.reloader<WsJournalListController>());
  co_await std::move(shown);
  run_detached(self->controller_, self->controller_.load());
}

Work<void> WsJournalListPage::delete_and_close(WsJournalListController* controller, std::string id,
                                               DialogCloser closer) {
  auto remove = controller->delete_entry(std::move(id));
  const bool deleted = co_await std::move(remove);
  if (deleted) closer.close();
}

Work<void> WsJournalListPage::delete_selected_and_close(WsJournalListController* controller,
                                                        DialogCloser closer) {
  if (controller->selected_count() == 0 || controller->any_busy()) co_return;
  // A failed delete keeps the confirmation open for another try.
  auto remove = controller->delete_selected_entries();
  const bool deleted = co_await std::move(remove);
  if (deleted) closer.close();
}

void WsJournalListPage::start_delete(StockJournalFull entry) {
  const std::string id = entry.id;
  scope_.spawn(show_reactive_delete_confirm_dialog<WsJournalListController>(
      *this, registry_, WsJournalListController::kDialogsRegion,
      [id](WsJournalListController& c) { return c.is_busy(id); },
      [id](WsJournalListController& c, DialogCloser closer) {
        // A second confirmation while the first runs is refused by the busy mark.
        if (!c.is_busy(id)) run_detached(c, delete_and_close(&c, id, std::move(closer)));
      },
      UiText::key("admin_journal_delete_title"), UiText::key("admin_journal_delete_warning")));
}

void WsJournalListPage::start_delete_selected() {
  if (controller_.selected_count() == 0 || controller_.any_busy()) return;
  scope_.spawn(show_reactive_delete_confirm_dialog<WsJournalListController>(
      *this, registry_, WsJournalListController::kDialogsRegion,
      [](WsJournalListController& c) { return c.any_busy(); },
      [](WsJournalListController& c, DialogCloser closer) {
        run_detached(c, delete_selected_and_close(&c, std::move(closer)));
      },
      UiText::key("admin_journal_delete_batch_title"), UiText::key("admin_journal_delete_batch_warning")));
}

}  // namespace app
