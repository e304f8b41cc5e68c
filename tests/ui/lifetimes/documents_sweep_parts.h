// The documents dialog as the sweep's cases reach it
// (tests/ui/lifetimes/dialog_sweep.h), whatever record it is opened for: the
// replies of one listed document, the dialog once it lists it, and its row's
// buttons; and the journal entry whose documents it shows.
#pragma once

#include <gtest/gtest.h>

#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/view/apps/workspace/journal/ws_journal_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace test::documents_sweep {

using namespace std::chrono_literals;
using test::DialogSweep;
using test::reference_sweep::document;
using test::reference_sweep::documents;

// "Invoice.pdf" (d1) listed for any record; an upload, a rename, an unlink
// and a deletion answered.
inline void script_document_replies(DialogSweep& t) {
  auto& s = t.grpc();
  quenlo::ListDocumentsResponse listed;
  document(*listed.add_documents(), "d1", "Invoice.pdf");
  s.reply(documents("ListByEntity"), listed);
  quenlo::DocumentResponse one;
  document(*one.mutable_document(), "d1", "Invoice.pdf");
  auto* link = one.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("j1");
  s.reply(documents("Get"), one);
  s.reply(documents("UpdateFilename"), one);
  quenlo::DocumentResponse uploaded;
  document(*uploaded.mutable_document(), "d2", "Waybill.pdf");
  s.reply(documents("Upload"), uploaded);
  for (const char* m : {"Unlink", "Delete"}) s.reply(documents(m), quenlo::MessageResponse());
}

// The documents dialog on top, once it lists its document.
inline app::DocumentsDialogContent* listed_documents(DialogSweep& t) {
  app::DocumentsDialogContent* content = nullptr;
  const bool listed = test::run_until(
      [&] {
        content = test::reference_sweep::top_of<app::DocumentsDialogContent>(t);
        return content && !content->controller().loading() && !content->tiles().empty() &&
               !content->rebuild_pending();
      },
      test::kComesWithin);
  if (!listed) {
    ADD_FAILURE() << "the documents dialog did not list its document: "
                  << (!content                          ? "no documents dialog on top"
                      : content->controller().loading() ? "still loading"
                      : content->rebuild_pending()      ? "still to be rebuilt"
                                                        : "it lists nothing")
                  << "; " << t.top_shown();
    return nullptr;
  }
  return content;
}

// Presses a button of the listed first document's row: its rename or delete
// dialog is then on top.
inline bool press_document(DialogSweep& t, Gtk::Widget* app::DocumentTileButtons::*which) {
  app::DocumentsDialogContent* content = listed_documents(t);
  if (!content) return false;
  Gtk::Widget* wanted = content->tiles().front().*which;
  if (!dynamic_cast<Gtk::Button*>(wanted)) {
    ADD_FAILURE() << "the document's row lacks the button";
    return false;
  }
  // Looked up through the dialog that holds it: a rebuild replaces the row.
  Gtk::Button* button = t.top_clickable([&](Gtk::Button& b) {
    for (Gtk::Widget* w = b.get_parent(); w; w = w->get_parent())
      if (auto* holder = dynamic_cast<app::DocumentsDialogContent*>(w))
        return !holder->tiles().empty() && &b == holder->tiles().front().*which;
    return false;
  });
  if (!button) {
    ADD_FAILURE() << "the document's button cannot be pressed; " << t.top_shown();
    return false;
  }
  test::click_button(*button);
  if (!test::run_until(
          [&] { return test::reference_sweep::top_of<app::DocumentsDialogContent>(t) == nullptr; },
          test::kComesWithin)) {
    ADD_FAILURE() << "the document's button opened nothing over the documents dialog; " << t.top_shown();
    return false;
  }
  return true;
}

// One receipt in the journal with one document; the user may attach (the
// workspace's owner), and every change of a document is answered. The
// journal lists the entry's documents as the case's answered changes left
// them: the one attached added, the one deleted gone.
inline void script_documents(DialogSweep& t) {
  auto& s = t.grpc();
  const std::string stocks = "/quenlo.WsStocksService/";
  quenlo::ListJournalFullResponse journal;
  auto* entry = journal.add_entries();
  entry->set_id("j1");
  entry->set_product_name("Bolt M8");
  entry->set_quantity("3");
  entry->set_is_active(true);
  document(*entry->add_documents(), "d1", "Invoice.pdf");
  journal.set_total(1);
  journal.set_page(1);
  journal.set_total_pages(1);
  s.respond(stocks + "ListJournalFull",
            [calls = test::admin_sweep::CaseCalls(t), journal](const test::CapturedCall&) {
              quenlo::ListJournalFullResponse now = journal;
              auto* listed = now.mutable_entries(0)->mutable_documents();
              for (const test::CapturedCall& change : calls.answered()) {
                if (change.path == documents("Upload")) document(*listed->Add(), "d2", "Waybill.pdf");
                if (change.path == documents("Delete")) listed->Clear();
              }
              return test::ok(now);
            });
  quenlo::UUIDArrayResponse ids;
  ids.add_ids("j1");
  s.reply(stocks + "ListJournalIDs", ids);
  script_document_replies(t);
  // The owner's rights in the workspace: attaching, renaming and deleting.
  app::WorkspaceSessionService::instance().set_connected("Site 7");
  test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
}

// The documents dialog of the journal's first entry, opened from its row's
// documents cell (whose closing and answered changes read the journal
// again), its documents listed.
inline app::DocumentsDialogContent* open_documents(DialogSweep& t, Gtk::Widget& screen) {
  auto& table = dynamic_cast<app::WsJournalListScreen&>(screen).page().table_box().table();
  if (!test::run_until([&] { return table.model().grid().row_count() > 0 && table.grid_view().get_mapped(); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the journal shows no rows";
    return nullptr;
  }
  t.settled(screen);
  const auto& columns = table.model().columns();
  std::size_t column = 0;
  while (column < columns.size() && columns[column].field != "documents") ++column;
  const std::string tooltip = DialogSweep::text("ws_document_title");
  if (!test::run_until([&] { return test::click_cell_button(table, 0, column, tooltip); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the journal entry offers no documents";
    return nullptr;
  }
  return listed_documents(t);
}

// Presses a button of the first document's row.
inline bool press_tile(DialogSweep& t, Gtk::Widget& screen, Gtk::Widget* app::DocumentTileButtons::*which) {
  return open_documents(t, screen) && press_document(t, which);
}

}  // namespace test::documents_sweep
