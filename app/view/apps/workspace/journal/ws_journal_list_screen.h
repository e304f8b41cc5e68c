// The workspace's stock journal at "/app/ws/journal": the page header with
// its refresh button, the selection toolbar (the selected count and the
// delete of the selection) and the journal grid. Per entry: its card, its
// reversal, its delete and its documents.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/apps/admin/catalog_page.h"
#include "app/view/apps/workspace/journal/ws_journal_table_box.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;
class ControllerRegistry;

class WsJournalListPage : public Gtk::Box {
 public:
  WsJournalListPage(WsJournalListController& controller, ControllerRegistry& registry,
                    AppearanceNotifier* appearance, LocalStorage* storage);
  ~WsJournalListPage() override;

  WsJournalListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  WsJournalTableBox& table_box() noexcept { return *table_box_; }

  void start_view(StockJournalFull entry);
  void start_storno(StockJournalFull entry);
  void start_delete(StockJournalFull entry);
  void start_delete_selected();
  void start_documents(StockJournalFull entry);

 private:
  static Work<void> delete_and_close(WsJournalListController* controller, std::string id,
                                     DialogCloser closer);
  static Work<void> delete_selected_and_close(WsJournalListController* controller, DialogCloser closer);
  static Task<void> documents_then_reload(WsJournalListPage* self, StockJournalFull entry);
  void update_toolbar();

  WsJournalListController& controller_;
  ControllerRegistry& registry_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<WsJournalTableBox> table_box_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// The route's screen: the controller is created on the first build and
// stays registered with the route.
class WsJournalListScreen : public Gtk::Box {
 public:
  explicit WsJournalListScreen(FrameContext& frame);
  ~WsJournalListScreen() override;

  WsJournalListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<WsJournalListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
