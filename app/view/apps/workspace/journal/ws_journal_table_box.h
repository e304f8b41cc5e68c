// The stock journal's grid ("ws_journal_table_v2") on the server-paged table
// frame: entries paged from the server with the search field and the
// "shown / total" counter, the row ticks (the header box selects every entry
// of the journal, or with a search every entry matching it), the documents
// cell and the row actions: view, reverse (not for cancelled entries and
// reversals) and delete; a busy entry shows a spinner instead. A click on
// any other cell opens the entry's card.
#pragma once

#include <functional>

#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"

namespace app {

struct JournalRowActions {
  std::function<void(StockJournalFull)> view;
  std::function<void(StockJournalFull)> reverse;
  std::function<void(StockJournalFull)> remove;
  std::function<void(StockJournalFull)> documents;
};

// The grid row of one entry (key: its id).
TableRow journal_table_row(const StockJournalFull& entry, bool checked);

class WsJournalTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "ws_journal_table_v2";

  WsJournalTableBox(WsJournalListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                    JournalRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                    Clock& clock = Clock::system());

 private:
  static ServerPagedTableSetup setup(WsJournalListController& controller,
                                     Glib::RefPtr<Gtk::EntryBuffer> filter, JournalRowActions actions);
};

}  // namespace app
