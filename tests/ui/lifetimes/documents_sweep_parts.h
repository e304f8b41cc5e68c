// The documents dialog as the sweep's cases reach it
// (tests/ui/lifetimes/dialog_sweep.h), whatever record it is opened for: the
// replies of one listed document, the dialog once it lists it, and its row's
// buttons.
#pragma once

#include <gtest/gtest.h>

#include "app/helpers/widgets/documents/documents_dialog.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"

namespace test::documents_sweep {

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
  test::run_until([&] {
    content = test::reference_sweep::top_of<app::DocumentsDialogContent>(t);
    return content && !content->controller().loading() && !content->tiles().empty() &&
           !content->rebuild_pending();
  });
  if (!content) ADD_FAILURE() << "the documents dialog did not list its document";
  return content;
}

// Presses a button of the listed first document's row: its rename or delete
// dialog is then on top.
inline bool press_document(DialogSweep& t, Gtk::Widget* app::DocumentTileButtons::*which) {
  app::DocumentsDialogContent* content = listed_documents(t);
  if (!content) return false;
  auto* button = dynamic_cast<Gtk::Button*>(content->tiles().front().*which);
  if (!button) {
    ADD_FAILURE() << "the document's row lacks the button";
    return false;
  }
  t.dialog_card();  // painted
  test::click_button(*button);
  return test::run_until(
      [&] { return test::reference_sweep::top_of<app::DocumentsDialogContent>(t) == nullptr; });
}

}  // namespace test::documents_sweep
